#include <gtest/gtest.h>

#include <cstring>

#include "platform/host/AssetBundle.h"
#include "platform/host/Host.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

namespace {

// Rewrites the sizes the central directory declares for the archive's only
// entry (and, when asked, the local header's too), as a damaged or hostile
// archive would carry them.
std::string WithDeclaredSizes(std::string zip, uint32_t compressed, uint32_t uncompressed, bool localToo) {
    auto put = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    };
    size_t central = zip.find(std::string("PK\x01\x02", 4));
    EXPECT_NE(central, std::string::npos);
    put(central + 20, compressed);
    put(central + 24, uncompressed);
    if (localToo) {
        put(18, compressed);
        put(22, uncompressed);
    }
    return zip;
}

std::string TextBundle(const std::string& text) {
    return testsupport::BundleBuilder().Add("notes.txt", text).Bytes();
}

TEST(BundleEntrySizeTest, DeclaredSizesThatCannotBeTrueFailTheLoadWithoutReservingThem) {
    const std::string text(1000, 'a');
    const uint32_t compressedNow = [&] {
        std::string zip = TextBundle(text);
        size_t central = zip.find(std::string("PK\x01\x02", 4));
        uint32_t v = 0;
        std::memcpy(&v, zip.data() + central + 20, 4);
        return v;
    }();
    struct Case {
        const char* what;
        uint32_t compressed, uncompressed;
        bool localToo;
        const char* logged;
    } cases[] = {
        // 587 MB claimed, 4.19 GB compressed in an archive of a few hundred bytes.
        {"587 MB, past the entry limit", 4190000000u, 587000000u, false, "more than the limit"},
        {"far more compressed bytes than the archive has", 4190000000u, 100000u, false,
         "compressed bytes in an archive of"},
        {"more than the entry limit", compressedNow, 300u << 20, true, "more than the limit"},
        // libzip may notice these itself (a checksum or length error); either
        // way the load fails rather than handing out a wrong-sized asset.
        {"fewer bytes than inflate", compressedNow, 10, true, "': the entry "},
        {"more bytes than inflate", compressedNow, 5000, true, "': the entry "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::HostDriver d("entry-size");
        auto bundle = host::AssetBundle::LoadFromMemory(
            WithDeclaredSizes(TextBundle(text), c.compressed, c.uncompressed, c.localToo), "hostile");
        ASSERT_TRUE(bundle);
        EXPECT_FALSE(bundle->LoadAsset("notes"));
        std::string bytes = "untouched";
        EXPECT_FALSE(bundle->ReadEntry("notes.txt", bytes));
        EXPECT_EQ(bytes, "untouched");
        EXPECT_TRUE(d.LogContains("Failed to load asset 'notes'")) << c.what;
        EXPECT_TRUE(d.LogContains(c.logged)) << c.what;
    }
}

TEST(BundleEntrySizeTest, TheEntryLimitIsAHostSettingAndHonestEntriesUpToItLoad) {
    auto settings = testsupport::HostDriver::DefaultSettings(testsupport::MakeTempDir("entry-limit"));
    EXPECT_EQ(settings.maxBundleEntryBytes, 256ull << 20);
    settings.maxBundleEntryBytes = 200 * 1024;
    testsupport::HostDriver d(settings);
    // Larger than one read chunk, so the entry arrives in several pieces.
    std::string big(200 * 1024, 'x');
    for (size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
    std::string path = d.DeviceFolder() + "/sizes.bndl";
    testsupport::BundleBuilder().Add("fits.txt", big).Add("over.txt", big + "!").Write(path);
    auto bundle = host::AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    std::string bytes;
    ASSERT_TRUE(bundle->ReadEntry("fits.txt", bytes));
    EXPECT_EQ(bytes, big);
    EXPECT_FALSE(bundle->ReadEntry("over.txt", bytes));
    EXPECT_FALSE(bundle->LoadAsset("over"));
    EXPECT_TRUE(d.LogContains("more than the limit of 204800"));
}

}  // namespace
