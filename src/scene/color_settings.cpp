/*
 * Keeps the background, the wireframe colour and the two side materials in a profile as integers,
 * all in one section. Readers and writers share the same key names and conversions, so a value
 * written by one is found by the other. Each read passes a built-in default as its fallback.
 */
#include "scene/color_settings.h"

#include "framework/profile.h"

namespace tessary {

namespace {

// Colours are 24-bit words and always fit an int; stored as the same bits.
int toProfile(PackedColor color) {
    // The default background 0xC0C0C0 is stored as 12632256, far below the largest int.
    return static_cast<int>(color);
}
PackedColor fromProfile(int value) {
    return static_cast<PackedColor>(value);
}

}  // namespace

MaterialKeys materialKeys(MaterialSide side) {
    if (side == MaterialSide::Outside) {
        // These strings are the stored names: changing one would leave values saved under the old
        // name unread.
        return {"OutsideAmbient", "OutsideDiffuse", "OutsideSpecular", "OutsideShininess"};
    }
    return {"InsideAmbient", "InsideDiffuse", "InsideSpecular", "InsideShininess"};
}

unsigned defaultPreset(MaterialSide side) {
    return side == MaterialSide::Outside ? kPresetDefaultOutside : kPresetDefaultInside;
}

PackedColor readBackgroundColor(const ProfileStore& profile) {
    return fromProfile(GetProfileInt(profile, kColorsSection, "BgColor", toProfile(kDefaultBackground)));
}

void writeBackgroundColor(ProfileStore& profile, PackedColor color) {
    WriteProfileInt(profile, kColorsSection, "BgColor", toProfile(color));
}

PackedColor readWireframeColor(const ProfileStore& profile) {
    return fromProfile(GetProfileInt(profile, kColorsSection, "Wireframe", toProfile(kDefaultWireframe)));
}

void writeWireframeColor(ProfileStore& profile, PackedColor color) {
    WriteProfileInt(profile, kColorsSection, "Wireframe", toProfile(color));
}

Material readMaterial(const ProfileStore& profile, MaterialSide side) {
    // The side's preset supplies a fallback for each value separately, so a profile that holds
    // only a diffuse colour gives that colour together with the preset's ambient, specular and
    // shininess.
    const Material preset(defaultPreset(side));
    const MaterialKeys keys = materialKeys(side);
    Material m;
    m.setAmbient(fromProfile(GetProfileInt(profile, kColorsSection, keys.ambient, toProfile(preset.getAmbient()))));
    m.setDiffuse(fromProfile(GetProfileInt(profile, kColorsSection, keys.diffuse, toProfile(preset.getDiffuse()))));
    m.setSpecular(fromProfile(GetProfileInt(profile, kColorsSection, keys.specular, toProfile(preset.getSpecular()))));
    // Shininess has its own stored form. The fallback is converted to that form too, because the
    // result goes through shininessFromProfile whether it came from the profile or from the
    // preset.
    m.setShininess(shininessFromProfile(
        GetProfileInt(profile, kColorsSection, keys.shininess, shininessToProfile(preset.getShininess()))));
    return m;
}

// Writes all four values, including those equal to the preset, so a later change of the preset
// would not alter a material saved here.
void writeMaterial(ProfileStore& profile, MaterialSide side, const Material& material) {
    const MaterialKeys keys = materialKeys(side);
    WriteProfileInt(profile, kColorsSection, keys.ambient, toProfile(material.getAmbient()));
    WriteProfileInt(profile, kColorsSection, keys.diffuse, toProfile(material.getDiffuse()));
    WriteProfileInt(profile, kColorsSection, keys.specular, toProfile(material.getSpecular()));
    WriteProfileInt(profile, kColorsSection, keys.shininess, shininessToProfile(material.getShininess()));
}

}  // namespace tessary
