/*
 * Checks the object that carries a diff's result, using hand-made records that hold just a name
 * and a size. Position queries and the count go to the list handed in, while look-up by name and
 * the byte total rest on what the constructor worked out from it. The cases cover bad indexes, an
 * empty and a null list, a repeated name, a total past 32 bits and a list changed afterwards.
 */
#include <gtest/gtest.h>

#include "update/VersionDiffFile.h"

namespace updatetest {
namespace {

using FrameWork::AssetBundleInfo;
using FrameWork::VersionDiffFile;

// Leaves the checksum and routing at their defaults, since no check here depends on them.
std::shared_ptr<AssetBundleInfo> Entry(const std::string& name, uint32_t size) {
    auto record = std::make_shared<AssetBundleInfo>();
    record->assetBundleName = name;
    record->size = size;
    return record;
}

TEST(VersionDiffFileTest, IndexesOutOfRangeGiveNullAndAnEmptyListWeighsNothing) {
    auto list = std::make_shared<VersionDiffFile::BundleList>(
        VersionDiffFile::BundleList{Entry("a", 1), Entry("b", 2)});
    VersionDiffFile diff(list);
    EXPECT_EQ(diff.FileCount(), 2);
    EXPECT_EQ(diff.QueryByIndex(0)->assetBundleName, "a");
    EXPECT_EQ(diff.QueryByIndex(1)->assetBundleName, "b");
    // Both ends are probed: -1 lies just below the valid range 0..1 and 2 just above it.
    EXPECT_EQ(diff.QueryByIndex(-1), nullptr);
    EXPECT_EQ(diff.QueryByIndex(2), nullptr);
    EXPECT_EQ(diff.QueryByName("c"), nullptr);

    VersionDiffFile empty(std::make_shared<VersionDiffFile::BundleList>());
    EXPECT_EQ(empty.FileCount(), 0);
    EXPECT_EQ(empty.FileByteSize(), 0u);
    EXPECT_EQ(empty.QueryByIndex(0), nullptr);

    // No list at all: empty to every query, and Files() says so.
    VersionDiffFile none(nullptr);
    EXPECT_EQ(none.FileCount(), 0);
    EXPECT_EQ(none.QueryByIndex(0), nullptr);
    EXPECT_EQ(none.Files(), nullptr);
}

TEST(VersionDiffFileTest, ABundleListedTwiceCountsTwiceAndIsIndexedOnceWithTheLaterRecord) {
    auto first = Entry("shared.bndl", 100);
    auto second = Entry("shared.bndl", 100);
    VersionDiffFile diff(std::make_shared<VersionDiffFile::BundleList>(
        VersionDiffFile::BundleList{first, Entry("other.bndl", 7), second}));
    EXPECT_EQ(diff.FileCount(), 3);
    // 100 + 7 + 100: the repeated bundle's size is added both times.
    EXPECT_EQ(diff.FileByteSize(), 207u);
    // Both records have the same name and size, so the pointer comparison is what shows that the
    // later one replaced the earlier.
    EXPECT_EQ(diff.QueryByName("shared.bndl"), second);
}

TEST(VersionDiffFileTest, TheTotalWrapsModulo2To32) {
    VersionDiffFile diff(std::make_shared<VersionDiffFile::BundleList>(
        VersionDiffFile::BundleList{Entry("a", 0xFFFFFFF0u), Entry("b", 0x20u), Entry("c", 0xFFFFFFFFu)}));
    // 0xFFFFFFF0 + 0x20 wraps to 0x10, and adding 0xFFFFFFFF takes one off, leaving 0x0F.
    EXPECT_EQ(diff.FileByteSize(), 0x0Fu);
}

// The list is shared, not copied: later changes show through the list
// queries but not through the index or the total made at construction.
TEST(VersionDiffFileTest, KeepsTheGivenListItself) {
    auto list = std::make_shared<VersionDiffFile::BundleList>(VersionDiffFile::BundleList{Entry("a", 5)});
    VersionDiffFile diff(list);
    EXPECT_EQ(diff.Files(), list);
    list->push_back(Entry("b", 6));
    EXPECT_EQ(diff.FileCount(), 2);
    EXPECT_EQ(diff.QueryByIndex(1)->assetBundleName, "b");
    EXPECT_EQ(diff.QueryByName("b"), nullptr);
    EXPECT_EQ(diff.FileByteSize(), 5u);
}

}  // namespace
}  // namespace updatetest
