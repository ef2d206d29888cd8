// The colour settings in the profile: defaults of a first run, the encodings written, and
// values read back as stored (clamped shininess, colours by their low three bytes).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include "framework/profile.h"
#include "scene/color_settings.h"

namespace tessary {
namespace {

// Checks colour settings by running the read and write functions against an in-memory profile,
// where a map keyed "section/entry" stands in for stored settings. Tests write through the
// functions and inspect the raw integers, or plant raw integers and read them back. Googletest
// builds a new fixture for each test, so every test starts with an empty map and a missing key
// yields the caller's default.
class MemoryProfile : public ProfileStore {
public:
    int getInt(const std::string& section, const std::string& entry, int defaultValue) const override {
        const auto found = values.find(section + "/" + entry);
        return found == values.end() ? defaultValue : found->second;
    }
    void writeInt(const std::string& section, const std::string& entry, int value) override {
        values[section + "/" + entry] = value;
    }
    std::map<std::string, int> values;
};

class ColorSettingsTest : public ::testing::Test {
protected:
    MemoryProfile store;
    // Points at the same store the functions receive, so raw entries and function results describe
    // one profile.
    MemoryProfile* profile = &store;
};

TEST_F(ColorSettingsTest, EmptyProfileGivesFirstRunColours) {
    EXPECT_EQ(readBackgroundColor(store), 0xC0C0C0u);
    EXPECT_EQ(readWireframeColor(store), 0u);
    const Material outside = readMaterial(store, MaterialSide::Outside);
    // 11665408 is 0xB20000, and the inside's 178 is 0x0000B2: the same level in opposite end
    // bytes.
    EXPECT_EQ(outside.getAmbient(), 11665408u);
    EXPECT_EQ(outside.getDiffuse(), 11665408u);
    EXPECT_EQ(outside.getSpecular(), 11711154u);
    EXPECT_EQ(outside.getShininess(), 50.0f);
    const Material inside = readMaterial(store, MaterialSide::Inside);
    EXPECT_EQ(inside.getAmbient(), 178u);
    EXPECT_EQ(inside.getDiffuse(), 178u);
    EXPECT_EQ(inside.getSpecular(), 11711154u);
    for (const Material* m : {&outside, &inside}) {
        EXPECT_EQ(m->ambient[3], 1.0f);
        EXPECT_EQ(m->diffuse[3], 1.0f);
        EXPECT_EQ(m->specular[3], 1.0f);
    }
    // Reading must not save the defaults it falls back on.
    EXPECT_TRUE(profile->values.empty());
}

TEST_F(ColorSettingsTest, GoldIsWrittenAsPackedWordsAndFloatBitsAndReadsBackOpaque) {
    writeMaterial(store, MaterialSide::Outside, Material(3));  // Gold
    EXPECT_EQ(profile->values.at("Colors/OutsideAmbient"), 1192511);
    // Shininess is stored as the bit pattern of the float: 51.2f is 0x424CCCCD, which is
    // 1112329421 as an int.
    EXPECT_EQ(profile->values.at("Colors/OutsideShininess"), 1112329421);
    EXPECT_EQ(profile->values.count("Colors/InsideAmbient"), 0u);

    const Material gold(3);
    const Material back = readMaterial(store, MaterialSide::Outside);
    for (int i = 0; i < 3; ++i) {
        // A channel packed into one byte may move by up to one step of 1/255, whereas shininess
        // keeps its bits and is compared exactly.
        EXPECT_NEAR(back.ambient[i], gold.ambient[i], 1.0 / 255.0);
        EXPECT_NEAR(back.diffuse[i], gold.diffuse[i], 1.0 / 255.0);
        EXPECT_NEAR(back.specular[i], gold.specular[i], 1.0 / 255.0);
    }
    EXPECT_EQ(back.getShininess(), 51.2f);
    EXPECT_EQ(back.ambient[3], 1.0f);
}

TEST_F(ColorSettingsTest, StoredShininessIsClampedOnReading) {
    struct Case {
        float stored;
        float read;
    };
    const Case cases[] = {
        {200.0f, 128.0f}, {-3.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {7.5f, 7.5f}};
    for (const Case& k : cases) {
        profile->values["Colors/InsideShininess"] = std::bit_cast<int>(k.stored);
        EXPECT_EQ(readMaterial(store, MaterialSide::Inside).getShininess(), k.read) << k.stored;
    }
}

TEST_F(ColorSettingsTest, BackgroundAndWireframeRoundTrip) {
    writeBackgroundColor(store, 0x102030);
    writeWireframeColor(store, 0x00FF00);
    // The packed colour is stored unconverted as the int.
    EXPECT_EQ(profile->values.at("Colors/BgColor"), 0x102030);
    EXPECT_EQ(profile->values.at("Colors/Wireframe"), 0x00FF00);
    EXPECT_EQ(readBackgroundColor(store), 0x102030u);
    EXPECT_EQ(readWireframeColor(store), 0x00FF00u);
}

}  // namespace
}  // namespace tessary
