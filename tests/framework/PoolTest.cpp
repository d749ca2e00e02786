/*
 * Covers four in-memory pools that differ in how objects come back. SimplePool is checked for the
 * order in which it stores its pre-made objects. The two infinite pools hand out references in
 * order, make new objects when the list runs out and take everything back at once with Recycle.
 * NativePool instead looks for an object that was returned on its own through ReturnPool.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/InfinitePool.h"
#include "framework/InfiniteSimplePool.h"
#include "framework/NativePool.h"
#include "framework/SimplePool.h"

using namespace FrameWork;

namespace {

// Counts its resets, so a test can tell a reused object from a newly made one.
struct Item : SimplePoolItem {
    explicit Item(int i) : id(i) {}
    void Reset() override { ++resets; }
    int id;
    int resets = 0;
};

TEST(Pools, SimplePoolPrefillsInItsAccessModel) {
    int made = 0;
    auto make = [&] { return ++made; };
    SimplePool<int> lifo(AccessModel::LIFO, 3, make);
    EXPECT_EQ(made, 3);
    // The pool exposes just a base pointer, so the cast shows which container the access model
    // chose.
    auto* stack = dynamic_cast<LIFOAccessModel<int>*>(lifo.AccessMode());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->size(), 3u);
    EXPECT_EQ(stack->top(), 3);  // last made comes out first

    SimplePool<int> fifo(AccessModel::FIFO, 2, make);
    auto* queue = dynamic_cast<FIFOAccessMode<int>*>(fifo.AccessMode());
    ASSERT_NE(queue, nullptr);
    // The counter runs on from the first pool, which took 1 to 3; this pool holds 4 and 5.
    EXPECT_EQ(queue->front(), 4);  // first made comes out first
    EXPECT_EQ(fifo.Capacity(), 2);

    // The values 0 and 3 lie on either side of the accepted ones and must be refused, not mapped
    // to some default.
    EXPECT_THROW(SimplePool<int>(static_cast<AccessModel>(0), 1, make), NotImplementedError);
    EXPECT_THROW(SimplePool<int>(static_cast<AccessModel>(3), 1, make), NotImplementedError);
}

TEST(Pools, InfinitePoolHandsOutInOrderAndReusesAfterRecycle) {
    int made = 0;
    InfinitePool<std::string> pool(2, [&] { return "obj" + std::to_string(made++); });
    std::vector<std::string*> first;
    // Addresses are kept while the pool grows past its two pre-made objects, so growth must not
    // move existing ones.
    for (int i = 0; i < 3; ++i) first.push_back(&pool.Get());
    EXPECT_EQ(made, 3);  // two pre-made and one new
    EXPECT_EQ(*first[0], "obj0");
    EXPECT_EQ(*first[2], "obj2");
    pool.Recycle();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(&pool.Get(), first[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(made, 3);  // a recycled pool makes nothing
    pool.Get();
    pool.Get();
    EXPECT_EQ(made, 5);  // past the list, new ones again
    EXPECT_EQ(pool.Count(), 5u);
}

// The two pre-made objects are reset even on their first use, while the third is made on demand
// and comes out without a reset. After Recycle it is an ordinary list entry and gets its reset.
TEST(Pools, InfiniteSimplePoolResetsWhatItTakesFromItsList) {
    int made = 0;
    InfiniteSimplePool<Item> pool(2, [&] { return Item(made++); });
    Item& a = pool.Get();
    Item& b = pool.Get();
    Item& c = pool.Get();  // newly made
    EXPECT_EQ(a.resets, 1);
    EXPECT_EQ(b.resets, 1);
    EXPECT_EQ(c.resets, 0);
    EXPECT_EQ(c.id, 2);
    pool.Recycle();
    pool.Get();
    pool.Get();
    EXPECT_EQ(&pool.Get(), &c);
    EXPECT_EQ(c.resets, 1);  // reset once it was handed out again
    EXPECT_EQ(a.resets, 2);
}

struct Task : IPoolObjedct {
    int uses = 0;
    // Calls the base version as well, so the counter adds to the base behaviour instead of
    // replacing it.
    void Used() override {
        IPoolObjedct::Used();
        ++uses;
    }
};

TEST(Pools, NativePoolReusesTheFirstFreeObject) {
    NativePool<Task> pool;
    auto one = pool.GetObject();
    auto two = pool.GetObject();
    EXPECT_NE(one, two);
    EXPECT_FALSE(one->available);
    one->ReturnPool();
    EXPECT_TRUE(one->available);
    EXPECT_EQ(pool.GetObject(), one);
    // Used runs on the first handout too, so two handouts give 2.
    EXPECT_EQ(one->uses, 2);
    two->ReturnPool();
    one->ReturnPool();
    EXPECT_EQ(pool.GetObject(), one);  // first in the list wins
    EXPECT_EQ(pool.PoolObjects.size(), 2u);
    // The first object is taken again, so the search moves on to the second, which was returned,
    // and the list stays at two.
    EXPECT_NE(pool.GetObject(), one);
    EXPECT_EQ(pool.PoolObjects.size(), 2u);
}

}  // namespace
