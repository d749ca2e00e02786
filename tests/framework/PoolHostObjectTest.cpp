/*
 * Exercises pools of host objects reached by name through ObjectPoolManager. CreatePool fills a
 * pool with inactive copies of a template, Get activates one and hands it out, and Release
 * deactivates it and puts it back below a shared root object. Misuse and exhaustion don't throw:
 * they show up as host log entries, and a failed Get returns null, so the tests count log lines by
 * exact text.
 */
#include <gtest/gtest.h>

#include "framework/ObjectPoolManager.h"
#include "support/HostDriver.h"

using FrameWork::HostObjectPool::HostObjectPool;
using FrameWork::HostObjectPool::ObjectPoolManager;

namespace {

// The template and the manager are fetched again for each test, since both belong to that test's
// host.
class HostPools : public ::testing::Test {
protected:
    void SetUp() override {
        templ = driver.Host().CreateObject("Bullet");
        templ->transform().localPosition = {1, 2, 3};
        manager = ObjectPoolManager::Instance();
        // A fatal failure here makes gtest skip the test body, which would otherwise use a null
        // manager.
        ASSERT_NE(manager, nullptr);
    }
    // Matches the whole text and the type, so an expected count of 1 also fails when a message is
    // logged twice.
    size_t Warnings(const std::string& text) const {
        size_t n = 0;
        for (const auto& l : driver.Logs())
            if (l.type == host::LogType::Warning && l.text == text) ++n;
        return n;
    }
    size_t Errors(const std::string& text) const {
        size_t n = 0;
        for (const auto& l : driver.Logs())
            if (l.type == host::LogType::Error && l.text == text) ++n;
        return n;
    }

    // Declared first and so destroyed last: the two pointers below are released while the host
    // still exists.
    testsupport::HostDriver driver{"host-pools"};
    host::ObjectPtr templ;
    std::shared_ptr<ObjectPoolManager> manager;
};

// Creating a pool with an initial size of 2 makes both copies at once. The template itself stays
// out of the pool.
TEST_F(HostPools, IdleCopiesWaitInactiveUnderThePoolRoot) {
    auto pool = manager->CreatePool("bullets", 2, 10, templ);
    auto& root = manager->PoolRootObject();
    EXPECT_EQ(root.Owner()->Name(), "ObjectPool");
    EXPECT_EQ(root.Parent(), manager->Object());
    EXPECT_EQ(root.localScale, glm::vec3(1.0f));
    EXPECT_EQ(root.localPosition, glm::vec3(0.0f));
    EXPECT_EQ(&manager->PoolRootObject(), &root);  // made once

    ASSERT_EQ(pool->availableObjStack.size(), 2u);
    for (const auto& copy : pool->availableObjStack) {
        EXPECT_NE(copy, templ);
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->transform().Parent(), root.Owner());
        EXPECT_EQ(copy->transform().localPosition, glm::vec3(1, 2, 3));  // local placement kept
    }
    EXPECT_EQ(pool->poolSize, 2);
    EXPECT_EQ(pool->maxSize, 10);
    EXPECT_EQ(manager->GetPool("bullets"), pool);
    EXPECT_EQ(manager->GetPool("shells"), nullptr);
}

TEST_F(HostPools, ExhaustedPoolGivesNullWithBothWarnings) {
    auto pool = manager->CreatePool("bullets", 2, 10, templ);
    // Read before the first Get, which takes this entry off the stack.
    auto last = pool->availableObjStack.back();
    auto a = manager->Get("bullets");
    EXPECT_EQ(a, last);  // the most recently pooled comes first
    EXPECT_TRUE(a->ActiveSelf());
    auto b = manager->Get("bullets");
    ASSERT_NE(b, nullptr);
    // Two copies were made and two are out. The maximum of 10 does not lead to a third being
    // created; the caller gets null and must handle it.
    EXPECT_EQ(manager->Get("bullets"), nullptr);
    EXPECT_EQ(Warnings("No object available & cannot grow pool: bullets"), 1u);
    EXPECT_EQ(Warnings("No object available in pool. Consider setting fixedSize to false.: bullets"), 1u);
    EXPECT_EQ(pool->availableObjStack.size(), 0u);  // it never grows

    manager->Release("bullets", a);
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_EQ(a->transform().Parent(), &*manager->PoolRootObject().Owner());
    // The returned object lies on top of the stack again, so the next Get hands out the same one.
    EXPECT_EQ(manager->Get("bullets"), a);
}

// A wrong name must leave the object untouched in both directions: still active, not moved below
// the pool root and not counted as available.
TEST_F(HostPools, UnknownNamesAndWrongPools) {
    EXPECT_EQ(manager->Get("nothing"), nullptr);
    EXPECT_EQ(Errors("Invalid pool name specified: nothing"), 1u);
    auto loose = driver.Host().CreateObject("Loose");
    manager->Release("nothing", loose);
    EXPECT_EQ(Warnings("No pool available with name: nothing"), 1u);
    EXPECT_TRUE(loose->ActiveSelf());

    auto pool = manager->CreatePool("bullets", 1, 1, templ);
    pool->ReturnObjectToPool("shells", loose);
    // The message ends in a space, and the comparison is exact.
    EXPECT_EQ(Errors("Trying to add object to incorrect pool bullets "), 1u);
    EXPECT_TRUE(loose->ActiveSelf());  // left alone
    EXPECT_EQ(loose->transform().Parent(), nullptr);
    EXPECT_EQ(pool->availableObjStack.size(), 1u);
}

// Creating a pool under a used name swaps the entry in the manager but neither destroys nor takes
// over the old copies.
TEST_F(HostPools, NewPoolOfTheSameNameReplacesTheOld) {
    auto first = manager->CreatePool("bullets", 1, 1, templ);
    auto kept = first->availableObjStack.back();
    auto second = manager->CreatePool("bullets", 2, 2, templ);
    EXPECT_EQ(manager->GetPool("bullets"), second);
    EXPECT_FALSE(kept->IsDestroyed());  // the old pool's objects stay where they are
    EXPECT_EQ(kept->transform().Parent(), manager->PoolRootObject().Owner());
    // One copy left from the first pool plus two from the second.
    EXPECT_EQ(manager->PoolRootObject().ChildCount(), 3u);
}

TEST_F(HostPools, TheManagerIsOneSingletonComponent) {
    EXPECT_EQ(ObjectPoolManager::Instance(), manager);
    EXPECT_EQ(manager->Object()->Name(), "ObjectPoolManager");
    EXPECT_TRUE(manager->Object()->IsPersistent());
}

}  // namespace
