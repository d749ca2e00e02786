#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

// Each type counts the frame notices it receives; they differ in which
// notices they override and how (directly, through a base, privately).
struct Counts {
    int fixed = 0, update = 0, late = 0;
};

struct UpdateOnly : host::Component {
    Counts n;
    void OnUpdate() override { ++n.update; }
};
struct LateOnly : host::Component {
    Counts n;
    void OnLateUpdate() override { ++n.late; }
};
struct FixedOnly : host::Component {
    Counts n;
    void OnFixedUpdate() override { ++n.fixed; }
};
// Overrides reached through an intermediate base.
struct ViaBase : UpdateOnly {
    void OnLateUpdate() override { ++n.late; }
};
// Declared private: the check cannot see it and must still call it.
class Hidden : public host::Component {
public:
    Counts n;

private:
    void OnUpdate() override { ++n.update; }
    void OnFixedUpdate() override { ++n.fixed; }
};
// No frame notice at all.
struct Silent : host::Component {};

template <class T>
Counts CountsOf(const std::shared_ptr<host::Component>& c) {
    return std::static_pointer_cast<T>(c)->n;
}

TEST(FrameNoticeTest, EveryOverriddenNoticeRunsWhateverPathMadeTheComponent) {
    testsupport::HostDriver d("frame-notices");
    auto& h = d.Host();
    h.Time().fixedDeltaTime = 0.01;
    h.Registry().Register<LateOnly>("LateOnly");
    h.Registry().Register<ViaBase>("ViaBase");
    auto obj = h.CreateObject("o");

    struct Case {
        const char* what;
        std::shared_ptr<host::Component> component;
        Counts (*counts)(const std::shared_ptr<host::Component>&);
        Counts perFrame;
    };
    std::vector<Case> cases = {
        {"typed, update only", obj->AddComponent<UpdateOnly>(), &CountsOf<UpdateOnly>, {0, 1, 0}},
        {"typed, fixed only", obj->AddComponent<FixedOnly>(), &CountsOf<FixedOnly>, {1, 0, 0}},
        {"typed, through a base", obj->AddComponent<ViaBase>(), &CountsOf<ViaBase>, {0, 1, 1}},
        {"typed, private overrides", obj->AddComponent<Hidden>(), &CountsOf<Hidden>, {1, 1, 0}},
        {"registered, late only", obj->AddComponent("LateOnly"), &CountsOf<LateOnly>, {0, 0, 1}},
        {"registered, through a base", obj->AddComponent("ViaBase"), &CountsOf<ViaBase>, {0, 1, 1}},
    };
    obj->AddComponent<Silent>();
    // A component made outside the typed paths still gets every notice.
    auto untyped = std::make_shared<UpdateOnly>();
    auto other = h.CreateObject("p");
    h.Registry().Register("Untyped", [untyped] { return untyped; });
    other->AddComponent("Untyped");
    cases.push_back({"untyped factory", untyped, &CountsOf<UpdateOnly>, {0, 1, 0}});

    constexpr int kFrames = 3;
    for (int i = 0; i < kFrames; ++i) h.Step(0.01);
    for (const auto& c : cases) {
        const Counts got = c.counts(c.component);
        EXPECT_EQ(got.update, c.perFrame.update * kFrames) << c.what;
        EXPECT_EQ(got.late, c.perFrame.late * kFrames) << c.what;
        // The fixed phase runs before the first start: one fixed step per
        // 0.01 s frame from the second frame on (float drift may add one).
        if (c.perFrame.fixed)
            EXPECT_GE(got.fixed, kFrames - 1) << c.what;
        else
            EXPECT_EQ(got.fixed, 0) << c.what;
    }
}

TEST(FrameNoticeTest, RemovedComponentsLeaveTheirPhasesAndLaterOnesJoinThem) {
    testsupport::HostDriver d("frame-notices-churn");
    auto& h = d.Host();
    auto a = h.CreateObject("a");
    auto first = a->AddComponent<LateOnly>();
    d.PumpFrames(1);
    EXPECT_EQ(first->n.late, 1);
    // The only late-update component goes; a later one must still be called
    // once it starts, also when it is added during a frame notice.
    h.DestroyImmediate(first.get());
    d.PumpFrames(1);
    EXPECT_EQ(first->n.late, 1);

    struct Adder : host::Component {
        std::shared_ptr<LateOnly> made;
        void OnUpdate() override {
            if (!made) made = Object()->AddComponent<LateOnly>();
        }
    };
    auto adder = a->AddComponent<Adder>();
    d.PumpFrames(1);  // starts the adder; its update adds a late-update component
    ASSERT_TRUE(adder->made);
    EXPECT_EQ(adder->made->n.late, 0) << "not started in the frame it was added";
    d.PumpFrames(2);
    EXPECT_EQ(adder->made->n.late, 2);

    // Many components with gaps from removals, across compaction.
    std::vector<std::shared_ptr<UpdateOnly>> many;
    for (int i = 0; i < 50; ++i) many.push_back(a->AddComponent<UpdateOnly>());
    for (size_t i = 0; i < many.size(); i += 3) h.Destroy(many[i].get());
    d.PumpFrames(2);
    for (size_t i = 0; i < many.size(); ++i) EXPECT_EQ(many[i]->n.update, i % 3 == 0 ? 1 : 2) << i;
}

}  // namespace
