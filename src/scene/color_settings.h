#pragma once
// The colour settings kept in the user profile, section "Colors": background, wireframe and
// the two materials. Colours are packed words 0x00BBGGRR; a shininess is stored as the bit
// pattern of its 32-bit float. Defaults are those of a first run (grey background, black
// wireframe, the "Default Outside" and "Default Inside" presets).
//
// Values are read as they are stored: only the low three bytes of a colour count, and a
// shininess whose bits are out of range is clamped by Material::setShininess.

#include "framework/profile.h"
#include "scene/material.h"

namespace tessary {

inline constexpr const char* kColorsSection = "Colors";
inline constexpr PackedColor kDefaultBackground = 0xC0C0C0;  // red, green and blue 192
inline constexpr PackedColor kDefaultWireframe = 0;

enum class MaterialSide { Outside, Inside };

// Profile keys of one material side, e.g. "OutsideAmbient".
struct MaterialKeys {
    const char* ambient;
    const char* diffuse;
    const char* specular;
    const char* shininess;
};
MaterialKeys materialKeys(MaterialSide side);
// The preset that gives a side its defaults: 0 outside, 1 inside.
unsigned defaultPreset(MaterialSide side);

PackedColor readBackgroundColor(const ProfileStore& profile);
void writeBackgroundColor(ProfileStore& profile, PackedColor color);

PackedColor readWireframeColor(const ProfileStore& profile);
void writeWireframeColor(ProfileStore& profile, PackedColor color);

// A default-constructed material filled from the four keys (alpha stays 1), with the preset's
// packed colours and shininess bits as the defaults.
Material readMaterial(const ProfileStore& profile, MaterialSide side);
// Writes the four keys of `material`.
void writeMaterial(ProfileStore& profile, MaterialSide side, const Material& material);

}  // namespace tessary
