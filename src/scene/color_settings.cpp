#include "scene/color_settings.h"

#include "framework/profile.h"

namespace tessary {

namespace {

// Colours are 24-bit words and always fit an int; stored as the same bits.
int toProfile(PackedColor color) { return static_cast<int>(color); }
PackedColor fromProfile(int value) { return static_cast<PackedColor>(value); }

}  // namespace

MaterialKeys materialKeys(MaterialSide side) {
    if (side == MaterialSide::Outside) {
        return {"OutsideAmbient", "OutsideDiffuse", "OutsideSpecular", "OutsideShininess"};
    }
    return {"InsideAmbient", "InsideDiffuse", "InsideSpecular", "InsideShininess"};
}

unsigned defaultPreset(MaterialSide side) {
    return side == MaterialSide::Outside ? kPresetDefaultOutside : kPresetDefaultInside;
}

PackedColor readBackgroundColor() {
    return fromProfile(GetProfileInt(kColorsSection, "BgColor", toProfile(kDefaultBackground)));
}

void writeBackgroundColor(PackedColor color) { WriteProfileInt(kColorsSection, "BgColor", toProfile(color)); }

PackedColor readWireframeColor() {
    return fromProfile(GetProfileInt(kColorsSection, "Wireframe", toProfile(kDefaultWireframe)));
}

void writeWireframeColor(PackedColor color) { WriteProfileInt(kColorsSection, "Wireframe", toProfile(color)); }

Material readMaterial(MaterialSide side) {
    const Material preset(defaultPreset(side));
    const MaterialKeys keys = materialKeys(side);
    Material m;
    m.setAmbient(fromProfile(GetProfileInt(kColorsSection, keys.ambient, toProfile(preset.getAmbient()))));
    m.setDiffuse(fromProfile(GetProfileInt(kColorsSection, keys.diffuse, toProfile(preset.getDiffuse()))));
    m.setSpecular(fromProfile(GetProfileInt(kColorsSection, keys.specular, toProfile(preset.getSpecular()))));
    m.setShininess(
        shininessFromProfile(GetProfileInt(kColorsSection, keys.shininess, shininessToProfile(preset.getShininess()))));
    return m;
}

void writeMaterial(MaterialSide side, const Material& material) {
    const MaterialKeys keys = materialKeys(side);
    WriteProfileInt(kColorsSection, keys.ambient, toProfile(material.getAmbient()));
    WriteProfileInt(kColorsSection, keys.diffuse, toProfile(material.getDiffuse()));
    WriteProfileInt(kColorsSection, keys.specular, toProfile(material.getSpecular()));
    WriteProfileInt(kColorsSection, keys.shininess, shininessToProfile(material.getShininess()));
}

}  // namespace tessary
