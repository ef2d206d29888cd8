/*
 * Converts colours between packed words and floats, and fills a Material from a preset table or
 * from edited values. The setters unpack a word into the first three floats and leave alpha alone;
 * the getters pack those three and drop alpha. Shininess is clamped when set, but applyPreset
 * copies the table's value as it is.
 */
#include "scene/material.h"

#include <bit>
#include <cmath>

namespace tessary {

namespace {

// The nearest float lies slightly above 1/255, so a byte that is unpacked and packed again
// survives the truncation in truncatedByte.
constexpr float kByteToUnit = 1.0f / 255.0f;

struct PresetRow {
    const char* name;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
};

// The row number is the preset index, so the first three rows must match the kPreset constants. A
// new row needs kMaterialPresetCount raised; with too few rows the rest are zero-filled, and
// materialPresetNames would read a null name. Shininess must stay within 0 .. 128, as applyPreset
// does not clamp it.
constexpr PresetRow kPresets[kMaterialPresetCount] = {
    {"Default Outside", {0.0f, 0.0f, 0.7f, 1.0f}, {0.0f, 0.0f, 0.7f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, 50.0f},
    {"Default Inside", {0.7f, 0.0f, 0.0f, 1.0f}, {0.7f, 0.0f, 0.0f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, 50.0f},
    {"Matte Gray", {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 128.0f},
    {"Gold",
     {0.24725f, 0.1995f, 0.0745f, 1.0f},
     {0.75164f, 0.60648f, 0.22648f, 1.0f},
     {0.628281f, 0.555802f, 0.366065f, 1.0f},
     51.2f},
    {"Polished Gold",
     {0.24725f, 0.2245f, 0.0645f, 1.0f},
     {0.34615f, 0.3143f, 0.0903f, 1.0f},
     {0.797357f, 0.723991f, 0.208006f, 1.0f},
     83.2f},
    {"Silver",
     {0.19225f, 0.19225f, 0.19225f, 1.0f},
     {0.50754f, 0.50754f, 0.50754f, 1.0f},
     {0.508273f, 0.508273f, 0.508273f, 1.0f},
     51.2f},
    {"Polished Silver",
     {0.23125f, 0.23125f, 0.23125f, 1.0f},
     {0.2775f, 0.2775f, 0.2775f, 1.0f},
     {0.773911f, 0.773911f, 0.773911f, 1.0f},
     89.6f},
    {"Bronze",
     {0.2125f, 0.1275f, 0.054f, 1.0f},
     {0.714f, 0.4284f, 0.18144f, 1.0f},
     {0.393548f, 0.271906f, 0.166721f, 1.0f},
     25.6f},
    {"Polished Bronze",
     {0.25f, 0.148f, 0.06475f, 1.0f},
     {0.4f, 0.2368f, 0.1036f, 1.0f},
     {0.774597f, 0.458561f, 0.200621f, 1.0f},
     76.8f},
    {"Copper",
     {0.19125f, 0.0735f, 0.0225f, 1.0f},
     {0.7038f, 0.27048f, 0.0828f, 1.0f},
     {0.256777f, 0.137622f, 0.086014f, 1.0f},
     12.8f},
    {"Polished Copper",
     {0.2295f, 0.08825f, 0.0275f, 1.0f},
     {0.5508f, 0.2118f, 0.066f, 1.0f},
     {0.580594f, 0.223257f, 0.0695701f, 1.0f},
     51.2f},
    {"Brass",
     {0.329412f, 0.223529f, 0.027451f, 1.0f},
     {0.780392f, 0.568627f, 0.113725f, 1.0f},
     {0.992157f, 0.941176f, 0.807843f, 1.0f},
     27.8974f},
    {"Chrome", {0.25f, 0.25f, 0.25f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}, {0.774597f, 0.774597f, 0.774597f, 1.0f}, 76.8f},
    {"Pewter",
     {0.10588f, 0.058824f, 0.113725f, 1.0f},
     {0.427451f, 0.470588f, 0.541176f, 1.0f},
     {0.3333f, 0.3333f, 0.521569f, 1.0f},
     9.84615f},
    {"Emerald",
     {0.0215f, 0.1745f, 0.0215f, 0.55f},
     {0.07568f, 0.61424f, 0.07568f, 0.55f},
     {0.633f, 0.727811f, 0.633f, 0.55f},
     76.8f},
    {"Jade",
     {0.135f, 0.2225f, 0.1575f, 0.95f},
     {0.54f, 0.89f, 0.63f, 0.95f},
     {0.316228f, 0.316228f, 0.316228f, 0.95f},
     12.8f},
    {"Obsidian",
     {0.05375f, 0.05f, 0.06625f, 0.82f},
     {0.18275f, 0.17f, 0.22525f, 0.82f},
     {0.332741f, 0.328634f, 0.346435f, 0.82f},
     38.4f},
    {"Pearl",
     {0.25f, 0.20725f, 0.20725f, 0.922f},
     {1.0f, 0.829f, 0.829f, 0.922f},
     {0.296648f, 0.296648f, 0.296648f, 0.922f},
     11.264f},
    {"Ruby",
     {0.1745f, 0.01175f, 0.01175f, 0.55f},
     {0.61424f, 0.04136f, 0.04136f, 0.55f},
     {0.727811f, 0.626959f, 0.626959f, 0.55f},
     76.8f},
    {"Turquoise",
     {0.1f, 0.18725f, 0.1745f, 0.8f},
     {0.396f, 0.74151f, 0.69102f, 0.8f},
     {0.297254f, 0.30829f, 0.306678f, 0.8f},
     12.8f},
    {"Black Plastic", {0.0f, 0.0f, 0.0f, 1.0f}, {0.01f, 0.01f, 0.01f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, 32.0f},
    {"Black Rubber", {0.02f, 0.02f, 0.02f, 1.0f}, {0.01f, 0.01f, 0.01f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}, 10.0f},
};

void setRgb(std::array<float, 4>& c, PackedColor word) {
    unpackColor(word, c[0], c[1], c[2]);
}
PackedColor getRgb(const std::array<float, 4>& c) {
    return packColor(c[0], c[1], c[2]);
}

std::uint32_t truncatedByte(float c) {
    const float scaled = c * 255.0f;
    // Truncation as the conversion does it; a value outside int's range has no byte to give.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) {
        // Not-a-number lands here too: both comparisons are false and the test is negated.
        return 0;
    }
    // Going through a signed integer keeps negative input defined, and the mask wraps instead of
    // clamping: 1.5 scales to 382.5 and gives 382 & 255 = 126, while -0.5 gives -127, whose low
    // byte is 129.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFFu;
}

}  // namespace

void unpackColor(PackedColor word, float& red, float& green, float& blue) {
    red = static_cast<float>(word & 0xFFu) * kByteToUnit;
    green = static_cast<float>((word >> 8) & 0xFFu) * kByteToUnit;
    blue = static_cast<float>((word >> 16) & 0xFFu) * kByteToUnit;
}

// A blue of 0.7 scales to about 178.5 and packs as 178, or 0xB20000 with red and green 0; unpacked
// it is about 0.698, so a preset's colour can shift slightly on its first trip through a word.
PackedColor packColor(float red, float green, float blue) {
    return truncatedByte(red) | (truncatedByte(green) << 8) | (truncatedByte(blue) << 16);
}

const std::array<std::string, kMaterialPresetCount>& materialPresetNames() {
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference.
    static const std::array<std::string, kMaterialPresetCount> names = [] {
        std::array<std::string, kMaterialPresetCount> n;
        for (int i = 0; i < kMaterialPresetCount; ++i) {
            n[i] = kPresets[i].name;
        }
        return n;
    }();
    return names;
}

void Material::applyPreset(unsigned preset) {
    // A negative number converted to unsigned is large, so it takes the fallback row as well.
    const PresetRow& row = kPresets[preset < kMaterialPresetCount ? preset : kPresetMatteGray];
    for (int i = 0; i < 4; ++i) {
        ambient[i] = row.ambient[i];
        diffuse[i] = row.diffuse[i];
        specular[i] = row.specular[i];
    }
    shininess = row.shininess;
}

void Material::setAmbient(PackedColor word) {
    setRgb(ambient, word);
}
void Material::setDiffuse(PackedColor word) {
    setRgb(diffuse, word);
}
void Material::setSpecular(PackedColor word) {
    setRgb(specular, word);
}
PackedColor Material::getAmbient() const {
    return getRgb(ambient);
}
PackedColor Material::getDiffuse() const {
    return getRgb(diffuse);
}
PackedColor Material::getSpecular() const {
    return getRgb(specular);
}

void Material::setShininess(float value) {
    // Not-a-number fails the ordered comparisons, so without the isnan test it would reach the
    // last branch and be stored.
    if (value < 0.0f || std::isnan(value)) {
        shininess = 0.0f;
    } else if (value > 128.0f) {
        shininess = 128.0f;
    } else {
        shininess = value;
    }
}

std::int32_t shininessToProfile(float value) {
    // 50.0f becomes 0x42480000, or 1112014848 in decimal, not the integer 50.
    return std::bit_cast<std::int32_t>(value);
}
float shininessFromProfile(std::int32_t bits) {
    return std::bit_cast<float>(bits);
}

}  // namespace tessary
