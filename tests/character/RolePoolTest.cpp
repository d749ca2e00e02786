/*
 * Checks the pool that holds one character part per equipment slot, and the numbers of the slots
 * themselves. Adding a part moves it under the pool's object and replaces a part of another name,
 * while a part of the same name is ignored. The pool is reached through a shared instance, so each
 * test creates its host before asking for it. Replaced parts go only when a frame is pumped, and
 * the checks follow that order.
 */
#include <gtest/gtest.h>

#include <set>

#include "character/EquipType.h"
#include "character/RolePool.h"
#include "support/HostDriver.h"

namespace {

using LMPhysics::EquipType;
using LMPhysics::RolePool;

TEST(RolePoolTest, AddObjectKeepsOnePartPerSlotUnderThePool) {
    testsupport::HostDriver d("role-pool");
    auto pool = RolePool::Instance();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->Object()->Name(), "RolePool");
    // A slot that was never filled answers null instead of throwing.
    EXPECT_EQ(pool->GetObject(EquipType::EP_HAIR), nullptr);

    auto hair = d.Host().CreateObject("hair_01");
    pool->AddObject(EquipType::EP_HAIR, hair);
    EXPECT_EQ(pool->GetObject(EquipType::EP_HAIR), hair);
    EXPECT_EQ(hair->transform().Parent(), pool->Object());

    // The same part again (another instance of it): nothing moves.
    auto holder = d.Host().CreateObject("Holder");
    auto again = d.Host().CreateObject("hair_01", holder.get());
    // Parts are told apart by object name, not by instance. The caller keeps the rejected object,
    // which stays under its own parent.
    pool->AddObject(EquipType::EP_HAIR, again);
    EXPECT_EQ(pool->GetObject(EquipType::EP_HAIR), hair);
    EXPECT_EQ(again->transform().Parent(), holder.get());
    EXPECT_FALSE(hair->IsDestroyed());

    // Another part takes the slot; the old one goes at the end of the frame.
    auto other = d.Host().CreateObject("hair_02", holder.get());
    // The new part is in the slot at once, although the old one is destroyed later, so for the
    // rest of the frame both objects may exist.
    pool->AddObject(EquipType::EP_HAIR, other);
    EXPECT_EQ(pool->GetObject(EquipType::EP_HAIR), other);
    EXPECT_EQ(other->transform().Parent(), pool->Object());
    d.PumpFrames(1);
    EXPECT_TRUE(hair->IsDestroyed());
    EXPECT_FALSE(other->IsDestroyed());

    // Slots are independent; a part destroyed elsewhere leaves its slot empty.
    auto shoes = d.Host().CreateObject("shoes");
    pool->AddObject(EquipType::EP_FOOT, shoes);
    d.Host().Destroy(shoes.get());
    d.PumpFrames(1);
    EXPECT_EQ(pool->GetObject(EquipType::EP_FOOT), nullptr);
    // The name is the same as that of the destroyed part. It must still be accepted, so a dead
    // part may not count as already present.
    auto sameName = d.Host().CreateObject("shoes");
    pool->AddObject(EquipType::EP_FOOT, sameName);
    EXPECT_EQ(pool->GetObject(EquipType::EP_FOOT), sameName);
    EXPECT_EQ(pool->GetObject(EquipType::EP_HAIR), other);
    // A null part is refused with an exception; it is not a way to clear a slot.
    EXPECT_THROW(pool->AddObject(EquipType::EP_HEAD, nullptr), std::invalid_argument);
}

TEST(RolePoolTest, ThePoolAndItsPartsOutliveASceneChange) {
    testsupport::HostDriver d("role-pool-scenes");
    d.Host().RegisterScene("A", {{"objects", nlohmann::json::array()}});
    d.Host().RegisterScene("B", {{"objects", nlohmann::json::array()}});
    ASSERT_TRUE(d.Host().LoadScene("A"));
    // The pool is first asked for while scene A is loaded, so it would go with that scene if it
    // were an ordinary scene object.
    auto pool = RolePool::Instance();
    auto leg = d.Host().CreateObject("leg01");
    pool->AddObject(EquipType::EP_LEG, leg);
    ASSERT_TRUE(d.Host().LoadScene("B"));
    d.PumpFrames(1);
    EXPECT_EQ(RolePool::Instance(), pool);
    // The leg was created in scene A too. It survives because adding it moved it under the pool.
    EXPECT_EQ(pool->GetObject(EquipType::EP_LEG), leg);
    EXPECT_FALSE(leg->IsDestroyed());
}

TEST(EquipTypeTest, ThirtySixSlotsWithTheirNumbers) {
    using E = EquipType;
    const E all[] = {
        E::EP_HEAD,         E::EP_CHEST,    E::EP_WAIST,     E::EP_CROTCH,   E::EP_THIGH, E::EP_KNEE,
        E::EP_LEG,          E::EP_FOOT,     E::EP_FOOTSOCKS, E::EP_HAND,     E::EP_HAIR,  E::EP_SOCKS,
        E::EP_HeadOrnament, E::EP_OutShuit, E::EP_Earrings,  E::EP_FACEMASK, E::EP_17,    E::EP_18,
        E::EP_19,           E::EP_20,       E::EP_21,        E::EP_30,       E::EP_31,    E::EP_32,
        E::EP_33,           E::EP_34,       E::EP_35,        E::EP_36,       E::EP_37,    E::EP_38,
        E::EP_39,           E::EP_40,       E::EP_41,        E::EP_42,       E::EP_43,    E::EP_MAIN};
    std::set<int> values;
    for (E e : all) values.insert(static_cast<int>(e));
    // A set drops duplicates, so 36 entries listed and 36 values left prove that no two slots
    // share a number.
    EXPECT_EQ(values.size(), 36u);
    EXPECT_EQ(static_cast<int>(E::EP_MAIN), 10000);
    EXPECT_EQ(static_cast<int>(E::EP_HAND), 10);
    EXPECT_EQ(static_cast<int>(E::EP_FACEMASK), 16);
    // The numbering has two gaps: 21 is followed by 30, and 43 by 10000. Code that loops over a
    // range of integers would meet values that are no slot.
    for (int v : values) {
        EXPECT_FALSE(v >= 22 && v <= 29) << v;
        EXPECT_FALSE(v >= 44 && v <= 9999) << v;
        EXPECT_GE(v, 1);
    }
    static_assert(sizeof(E) == 4);
}

}  // namespace
