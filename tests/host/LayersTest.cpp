// The layer table: its defaults, the built-in "layers.json" over them, and
// bad layers refused.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/Layers.h"
#include "support/HostDriver.h"

namespace {

TEST(LayersTest, DefaultNamesAndMasks) {
    const host::Layers layers;
    struct Case {
        const char* name;
        int layer;
    };
    // The last three cases have no layer and must read as -1: an unknown name, the empty name, and
    // a known name in the wrong case. The check back from layer to name is left out for them,
    // since LayerToName throws on -1.
    for (const auto& c : {Case{"Default", 0}, Case{"Sivrel", 8}, Case{"Sivrel_NoEvent", 9},
                          Case{"Transparent", 10}, Case{"Nowhere", -1}, Case{"", -1}, Case{"sivrel", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layers.NameToLayer(c.name), c.layer);
        if (c.layer >= 0) {
            EXPECT_EQ(layers.LayerToName(c.layer), c.name);
        }
    }
    EXPECT_EQ(layers.LayerToName(9), "Sivrel_NoEvent");
    // Layer 31 is inside the table but has no name, so it reads as an empty string, while 32
    // throws.
    EXPECT_EQ(layers.LayerToName(31), "");
    // Bits 8 and 10 give 256 + 1024 = 1280. The unknown name adds no bit rather than failing the
    // call.
    EXPECT_EQ(layers.GetMask({"Sivrel", "Transparent", "Nowhere"}), (1 << 8) | (1 << 10));
    EXPECT_EQ(layers.GetMask({"Nowhere"}), 0);
    for (int bad : {-1, 32, 1000}) {
        EXPECT_THROW(layers.LayerToName(bad), std::out_of_range) << bad;
    }
}

TEST(LayersTest, TheBuiltInFileOverridesAndBadEntriesAreSkipped) {
    const std::string folder = testsupport::MakeTempDir("layers");
    {
        std::ofstream out(folder + "/layers.json");
        // Five entries are bad and match the five warnings counted below: 32 and -1 lie outside
        // the table, 07 is not the plain form of a number, 12 has a number for a name, and 13
        // repeats the name of layer 8. The empty name for 10 is valid and clears that layer.
        out << R"({"11": "Character", "10": "", "31": "Top", "32": "Beyond", "-1": "Below", "07": "Padded",
                   "12": 5, "13": "Sivrel", "5": "UI"})";
    }
    auto settings = testsupport::HostDriver::DefaultSettings(testsupport::MakeTempDir("layers-device"));
    settings.builtinFolder = folder;
    testsupport::HostDriver d(settings);
    const host::Layers& layers = d.Host().LayerTable();
    EXPECT_EQ(layers.NameToLayer("Character"), 11);
    EXPECT_EQ(layers.NameToLayer("Top"), 31);
    EXPECT_EQ(layers.NameToLayer("UI"), 5);
    EXPECT_EQ(layers.NameToLayer("Transparent"), -1) << "an empty name clears the layer";
    EXPECT_EQ(layers.NameToLayer("Sivrel"), 8) << "a name stays with its first layer";
    for (const char* skipped : {"Beyond", "Below", "Padded"}) EXPECT_EQ(layers.NameToLayer(skipped), -1);
    EXPECT_EQ(layers.LayerToName(12), "");
    // The table is read while the host is made, before a test hooks its log.
    size_t warnings = 0;
    for (const auto& line : d.Host().LogLines()) warnings += line.find("'layers.json'") != std::string::npos;
    EXPECT_EQ(warnings, 5u);

    host::Layers broken;
    int brokenWarnings = 0;
    for (const char* text : {"", "[\"Default\"]", "{\"8\":", "\"Sivrel\""})
        broken.Read(text, [&](const std::string&) { ++brokenWarnings; });
    EXPECT_EQ(brokenWarnings, 4);
    EXPECT_EQ(broken.NameToLayer("Sivrel"), 8) << "a file that is no table changes nothing";
}

TEST(LayersTest, AnObjectRefusesALayerOutsideTheTable) {
    testsupport::HostDriver d("layer-set");
    auto object = d.Host().CreateObject("Hero");
    object->SetLayer(31);
    for (int bad : {-1, 32}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(object->SetLayer(bad), std::out_of_range);
        EXPECT_EQ(object->Layer(), 31);
    }
    try {
        // A template reports the bad layer as invalid_argument naming the field, unlike SetLayer.
        // The two exception types are siblings, so an out_of_range leaving this call would miss
        // the catch and fail the test.
        d.Host().InstantiateTree(nlohmann::json::parse(R"({"name":"Far","layer":40})"));
        ADD_FAILURE() << "a layer of 40 was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'layer'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(d.Host().Find("Far"), nullptr);
}

}  // namespace
