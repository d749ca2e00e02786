/*
 * Checks that font bytes are accepted only when their internal tables stay within the file and
 * agree with each other, and that fonts reach callers through bundles and the built-in lookup. The
 * helpers read and write big-endian fields and find tables through the font's own directory, so a
 * test can take a sound font, damage one field in a copy and pass it to the validator. A refusal
 * must also give a matching reason, which shows that the intended check caught the damage. The
 * later tests load the same bytes as assets and compare the results with the files on disk.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/AssetBundle.h"
#include "platform/host/FontAsset.h"
#include "platform/host/Host.h"
#include "support/BundleBuilder.h"

namespace {

// Several tests read this file from the system, so the font must be installed where they run. The
// first test asserts that it was read before damaging copies of it.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Reads a big-endian number of up to four bytes: 0x01 0x02 gives 0x0102, or 258. The cast to
// uint8_t keeps a byte such as 0xFF from being sign-extended where char is signed, which would set
// all the higher bits.
uint32_t Get(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}
// Writes the lowest byte last by walking backwards: 0x1234 in two bytes puts 0x34 at at + 1, then
// 0x12 at at. Bits that do not fit in the given width are dropped.
void Put(std::string& b, size_t at, int bytes, uint32_t v) {
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<char>(v & 0xFF);
}
// Where a table's directory record sits, and the table itself.
size_t Record(const std::string& b, const char* tag) {
    // The four letters of the tag are read as one number, so they compare directly with the tag
    // field of a record.
    uint32_t want = Get(std::string(tag, 4), 0, 4);
    // The table count is the two-byte field at offset 4. Records are 16 bytes each and start at
    // 12, so the second one is at 28.
    for (uint32_t i = 0; i < Get(b, 4, 2); ++i)
        if (Get(b, 12 + 16 * i, 4) == want) return 12 + 16 * i;
    // No record can sit at 0, so 0 means the tag was not found. TableAt does not test for it, so
    // it is to be called only with tags the font has.
    return 0;
}
size_t TableAt(const std::string& b, const char* tag) {
    // Within a record the table's offset is at 8 and its length at 12. The cases below overwrite
    // these same two fields.
    return Get(b, Record(b, tag) + 8, 4);
}

TEST(FontAssetTest, AcceptsASoundFontAndRefusesTablesThatLeadOutsideIt) {
    const std::string font = testsupport::ReadFile(kDejaVu);
    ASSERT_FALSE(font.empty());
    host::FontTables tables;
    std::string reason;
    ASSERT_TRUE(host::FontAsset::Validate(font, tables, reason)) << reason;
    EXPECT_GT(tables.numGlyphs, 1000);

    struct Case {
        const char* what;
        // Edits a copy of the sound font in place. A case may look up tables in that copy because
        // it does so before its own damage is written.
        std::function<void(std::string&)> spoil;
        const char* reason;
    } cases[] = {
        {"short file", [](std::string& b) { b.resize(4); }, "too short"},
        {"collection", [](std::string& b) { Put(b, 0, 4, 0x74746366); }, "not a TrueType"},
        {"directory past the end", [](std::string& b) { Put(b, 4, 2, 0xFFFF); }, "runs past the end"},
        {"table outside the file",
         [](std::string& b) { Put(b, Record(b, "glyf") + 8, 4, static_cast<uint32_t>(b.size() - 4)); },
         "points outside the file"},
        {"table length past the end", [](std::string& b) { Put(b, Record(b, "cmap") + 12, 4, 0x7FFFFFFF); },
         "points outside the file"},
        {"no metrics", [](std::string& b) { Put(b, TableAt(b, "hhea") + 34, 2, 0); }, "counts no metrics"},
        {"more glyphs than loca holds", [](std::string& b) { Put(b, TableAt(b, "maxp") + 4, 2, 0xFFFF); },
         "shorter than"},
        {"loca past glyf",
         [](std::string& b) {
             // The end of the last glyph.
             size_t glyphs = Get(b, TableAt(b, "maxp") + 4, 2);
             // This field gives the width of the loca entries: 1 means four bytes, and the sound
             // font's other value means two. The table has one entry more than there are glyphs,
             // so the index equal to the glyph count is the last entry.
             bool longOffsets = Get(b, TableAt(b, "head") + 50, 2) == 1;
             size_t at = TableAt(b, "loca") + glyphs * (longOffsets ? 4 : 2);
             Put(b, at, longOffsets ? 4 : 2, longOffsets ? 0x7FFFFFFF : 0xFFFF);
         },
         "glyf"},
        {"unknown loca format", [](std::string& b) { Put(b, TableAt(b, "head") + 50, 2, 7); }, "loca format"},
        {"cmap subtable outside", [](std::string& b) { Put(b, TableAt(b, "cmap") + 8, 4, 0x00FFFFFF); },
         "cmap"},
    };
    for (const auto& c : cases) {
        // Each case starts from the sound bytes, so the reason found belongs to that case's damage
        // alone.
        std::string spoiled = font;
        c.spoil(spoiled);
        EXPECT_FALSE(host::FontAsset::Validate(spoiled, tables, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(FontAssetTest, CompositeGlyphsMustNameExistingGlyphsWithoutALoop) {
    // Three glyphs: empty, a square, and the square again as a component.
    const std::string tiny =
        testsupport::ReadFile(std::string(LUMARA_SOURCE_DIR) + "/fuzz/corpus/fuzz_font/tiny.ttf");
    host::FontTables tables;
    std::string reason;
    ASSERT_TRUE(host::FontAsset::Validate(tiny, tables, reason)) << reason;
    EXPECT_EQ(tables.numGlyphs, 3);
    // The entries of this font's loca are four bytes wide, so the one at 8 is the third and gives
    // the start of glyph 2, the composite.
    size_t composite = TableAt(tiny, "glyf") + Get(tiny, TableAt(tiny, "loca") + 8, 4);
    struct Case {
        uint32_t component;
        const char* reason;
    } cases[] = {{2, "loop"}, {3, "does not have"}, {0x8000, "does not have"}};
    // The glyphs are 0 to 2. Component 2 makes the composite contain itself, 3 is the first index
    // past the end, and 0x8000 would be negative if it were read as a signed value.
    for (const auto& c : cases) {
        std::string spoiled = tiny;
        // The component's glyph index follows the ten-byte glyph header and two bytes of flags,
        // hence 12. Its horizontal offset comes next, at 14.
        Put(spoiled, composite + 12, 2, c.component);
        EXPECT_FALSE(host::FontAsset::Validate(spoiled, tables, reason)) << c.component;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }

    // The square is 500 wide; the rasteriser keeps placed coordinates in 16
    // bits, so an offset that carries its far edge past them is refused.
    struct Offset {
        int16_t dx;
        // The far edge decides: 32267 + 500 = 32767 just fits in a signed 16-bit value, while
        // 32268 + 500 = 32768 does not. At -32768 the near edge is exactly the lowest value and
        // the far edge is well inside.
        bool sound;
    } offsets[] = {{32267, true}, {32268, false}, {-32768, true}, {32767, false}};
    for (const auto& o : offsets) {
        std::string moved = tiny;
        Put(moved, composite + 14, 2, static_cast<uint16_t>(o.dx));
        EXPECT_EQ(host::FontAsset::Validate(moved, tables, reason), o.sound) << o.dx << ": " << reason;
        if (!o.sound) {
            EXPECT_NE(reason.find("outside the coordinate range"), std::string::npos) << reason;
        }
    }
}

TEST(FontAssetTest, FontFilesLoadFromBundlesAsFontsAndBadOnesNameTheAsset) {
    host::Host h;
    const std::string font = testsupport::ReadFile(kDejaVu);
    // Both entries hold the same bytes, so the upper-case extension of the second shows that the
    // kind is found whatever the case of the letters.
    auto bundle = host::AssetBundle::LoadFromMemory(testsupport::BundleBuilder()
                                                        .Add("assets/fonts/Title.ttf", font)
                                                        .Add("assets/fonts/Body.OTF", font)
                                                        .Bytes(),
                                                    "fonts");
    ASSERT_TRUE(bundle);
    auto title = bundle->LoadAsset<host::FontAsset>("Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Name(), "Title");
    EXPECT_EQ(title->Bytes(), font);
    EXPECT_TRUE(bundle->LoadAsset("Body", host::AssetKind::Font));
    EXPECT_EQ(host::KindFromName("a/b.otf"), host::AssetKind::Font);
    EXPECT_STREQ(host::AssetKindName(host::AssetKind::Font), "Font");

    std::string broken = font;
    // This is the oversized table count from the first test. Here the error must also carry the
    // asset's path, so that a bad font can be traced to its source.
    Put(broken, 4, 2, 0xFFFF);
    try {
        host::MakeAsset("fonts/Broken.ttf", broken);
        ADD_FAILURE() << "a broken font loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("fonts/Broken.ttf"), std::string::npos) << e.what();
    }
}

TEST(FontAssetTest, BuiltinArialIsDejaVuSansWithAFacePerStyle) {
    host::Host h;
    auto arial = h.GetBuiltinFont("Arial.ttf");
    ASSERT_TRUE(arial);
    // Asking again gives the same object, not a second copy of the font.
    EXPECT_EQ(arial, h.GetBuiltinFont("Arial.ttf"));
    EXPECT_EQ(arial->Bytes(), testsupport::ReadFile(kDejaVu));
    EXPECT_FALSE(h.GetBuiltinFont("Other.ttf"));
    EXPECT_EQ(arial->Face(host::FontStyle::Normal).get(), arial.get());
    const std::pair<host::FontStyle, const char*> faces[] = {
        {host::FontStyle::Bold, "DejaVuSans-Bold.ttf"},
        {host::FontStyle::Italic, "DejaVuSans-Oblique.ttf"},
        {host::FontStyle::BoldAndItalic, "DejaVuSans-BoldOblique.ttf"}};
    for (const auto& [style, file] : faces)
        EXPECT_EQ(arial->Face(style)->Bytes(),
                  testsupport::ReadFile("/usr/share/fonts/truetype/dejavu/" + std::string(file)))
            << file;

    host::HostSettings settings;
    // An unknown font name gives null, but a known one whose file cannot be read from the font
    // folder throws.
    settings.fontFolder = "/nonexistent";
    host::Host elsewhere(settings);
    EXPECT_THROW(elsewhere.GetBuiltinFont("Arial.ttf"), std::runtime_error);
}

}  // namespace
