#pragma once
// Lighting coefficients of one side of the surface, with the 22 named presets. Colours are
// edited and stored as packed colour words 0x00BBGGRR (red in the low byte).
//
// This is plain data; uploading to OpenGL (applyMaterial) lives in the GL layer.

#include <array>
#include <cstdint>
#include <string>

namespace tessary {

using PackedColor = std::uint32_t;

// Word to floats: each byte times the float nearest to 1/255 (so 255 gives exactly 1).
void unpackColor(PackedColor word, float& red, float& green, float& blue);
// Floats to word: times 255, truncated towards zero, low eight bits; no rounding, no clamp.
PackedColor packColor(float red, float green, float blue);

inline constexpr int kMaterialPresetCount = 22;
inline constexpr unsigned kPresetDefaultOutside = 0;
inline constexpr unsigned kPresetDefaultInside = 1;
inline constexpr unsigned kPresetMatteGray = 2;

// Preset names by index ("Default Outside", "Default Inside", "Matte Gray", "Gold", ...).
const std::array<std::string, kMaterialPresetCount>& materialPresetNames();

class Material {
public:
    std::array<float, 4> ambient{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> diffuse{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> specular{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 64.0f;

    Material() = default;
    explicit Material(unsigned preset) { applyPreset(preset); }
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;
    virtual ~Material() = default;

    // Overwrites all thirteen values; an index above 21 gives "Matte Gray".
    void applyPreset(unsigned preset);

    // Red, green and blue from the word; alpha stays.
    void setAmbient(PackedColor word);
    void setDiffuse(PackedColor word);
    void setSpecular(PackedColor word);
    PackedColor getAmbient() const;
    PackedColor getDiffuse() const;
    PackedColor getSpecular() const;

    // Clamped to 0 .. 128; not-a-number gives 0.
    void setShininess(float value);
    float getShininess() const { return shininess; }

    bool operator==(const Material& o) const {
        return ambient == o.ambient && diffuse == o.diffuse && specular == o.specular && shininess == o.shininess;
    }
};

// The profile stores a shininess as the bit pattern of its float.
std::int32_t shininessToProfile(float value);
float shininessFromProfile(std::int32_t bits);

}  // namespace tessary
