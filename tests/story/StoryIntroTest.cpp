// The story screens' intro animations on a real 2D skeletal animation,
// stepped in quarter-second frames: the skeletal calls the host records on
// track 0, the routine stopping when switched off, hide and the test keys.
#include <memory>
#include <string>
#include <vector>

#include "StoryMapFixture.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "story/StorySkeletalAnimation.h"
#include "story/TestForStorySelectionView.h"

namespace storytest {
namespace {

using Lumara::SkeletalIntro;
using Lumara::StorySkeletalAnimation;
using Lumara::TestForStorySelectionView;

// The tests judge an intro by the setAnimation calls the host records, read in batches between
// steps. A frame is a quarter of a second, so the two-second start lasts eight frames.
class StoryIntroTest : public StoryMapFixture {
protected:
    // Builds one object with a skeletal animation and the intro T beside it, without stepping a
    // frame. The fields can be set after AddComponent because the intro plays nothing until its
    // first frame.
    template <class T>
    std::shared_ptr<T> Make(const std::string& hide = "hide") {
        auto object = Host().CreateObject("Intro");
        roots.push_back(object);
        auto skeletal = object->AddComponent<host::SkeletalAnimation>();
        skeletal->skeletonDataAsset = host::SkeletonData::Read(
            "story/intro.skel", R"({"animations": [{"name": "start", "duration": 1.5},
                                                   {"name": "idle", "duration": 1},
                                                   {"name": "hide", "duration": 0.5}]})");
        skeletal->Initialize(true);
        auto intro = object->AddComponent<T>();
        intro->AnimStart = "start";
        intro->AnimIdle = "idle";
        // Longer than the 1.5 seconds of the "start" animation on purpose. An idle timed by the
        // animation would come after 6 frames, inside the 7 that have to stay quiet.
        intro->DurationStart = 2;
        // Compiled for StorySkeletalAnimation alone; for the other type the hide argument has no
        // effect.
        if constexpr (std::is_same_v<T, StorySkeletalAnimation>) intro->AnimHide = hide;
        return intro;
    }
    // The skeletal calls since the last look, as "track name [loop]".
    std::vector<std::string> Calls() {
        // The host's records keep growing, so m_seen marks where the last look ended. Reading also
        // uses up the calls: a test can drop them by ignoring the result.
        std::vector<std::string> out;
        auto records = Host().Records().OfKind("skeletal.setAnimation");
        for (size_t i = m_seen; i < records.size(); ++i) out.push_back(records[i].detail);
        m_seen = records.size();
        return out;
    }
    using List = std::vector<std::string>;
    // Idle follows the start by exactly DurationStart: not one frame early.
    void ExpectIdleAfterTwoSeconds() {
        // Has to be called right after the start was played. Seven frames make 1.75 seconds and
        // the eighth reaches 2.
        Frames(7);
        EXPECT_EQ(Calls(), List{});
        Frames(1);
        EXPECT_EQ(Calls(), List{"0 idle loop"});
    }

private:
    size_t m_seen = 0;
};

TEST_F(StoryIntroTest, BothIntrosPlayStartOnceThenIdleLoopingOnTrackZero) {
    for (bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "selection view" : "story screen");
        if (selection)
            Make<TestForStorySelectionView>();
        else
            Make<StorySkeletalAnimation>();
        EXPECT_EQ(Calls(), List{});  // nothing before the component starts
        Frames(1);
        EXPECT_EQ(Calls(), List{"0 start"});
        ExpectIdleAfterTwoSeconds();
        // Five more seconds without a call: the idle loops by itself and is not set again.
        Frames(20);
        EXPECT_EQ(Calls(), List{});
        // Removes this pass's intro, the last one in roots, so that it adds no calls to the next
        // pass.
        Host().DestroyImmediate(roots.back().get());
    }
}

TEST_F(StoryIntroTest, SwitchedOffTheIntroStopsAndSwitchedOnItStartsOver) {
    struct Case {
        const char* what;
        void (*off)(SkeletalIntro&);
        void (*on)(SkeletalIntro&);
    };
    const Case cases[] = {
        {"component", [](SkeletalIntro& i) { i.SetEnabled(false); },
         [](SkeletalIntro& i) { i.SetEnabled(true); }},
        {"object", [](SkeletalIntro& i) { i.Object()->SetActive(false); },
         [](SkeletalIntro& i) { i.Object()->SetActive(true); }},
    };
    for (bool selection : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (selection ? " selection view" : " story screen"));
            std::shared_ptr<SkeletalIntro> intro;
            if (selection)
                intro = Make<TestForStorySelectionView>();
            else
                intro = Make<StorySkeletalAnimation>();
            // The first frame plays the start, so three frames, 0.75 seconds, of the wait have
            // passed when the intro is switched off.
            Frames(4);
            EXPECT_EQ(Calls(), List{"0 start"});
            c.off(*intro);
            // Five seconds are well past the 1.25 that were left, so an idle from a routine still
            // running would show up.
            Frames(20);
            EXPECT_EQ(Calls(), List{});
            c.on(*intro);
            // The start is played by the switching itself, with no frame in between. The idle then
            // takes the full two seconds again and not the rest of the first wait.
            EXPECT_EQ(Calls(), List{"0 start"});
            ExpectIdleAfterTwoSeconds();
            Host().DestroyImmediate(intro->Object());
        }
}

TEST_F(StoryIntroTest, FadeOutHidesOnceOrAsksForTheUnnamedAnimationAFrameLater) {
    auto intro = Make<StorySkeletalAnimation>();
    Frames(9);
    EXPECT_EQ(Calls(), (List{"0 start", "0 idle loop"}));
    intro->FadeOut();
    EXPECT_EQ(Calls(), List{"0 hide"});
    Frames(10);
    EXPECT_EQ(Calls(), List{});
    // Hidden during the intro: its idle loop does not come after the hide.
    intro->FadeIn();
    EXPECT_EQ(Calls(), List{"0 start"});
    // Half a second into the start, so the idle is still due when FadeOut is called. The 20 frames
    // after it would reach that time.
    Frames(2);
    intro->FadeOut();
    Frames(20);
    EXPECT_EQ(Calls(), List{"0 hide"});

    auto unnamed = Make<StorySkeletalAnimation>("");
    Frames(1);
    // Drops the start call, so that the next look shows what FadeOut does.
    Calls();
    unnamed->FadeOut();
    EXPECT_EQ(Calls(), List{});
    // The request comes one frame after FadeOut, as a call without a name, and leaves track 0 with
    // no current animation.
    Frames(1);
    EXPECT_EQ(Calls(), List{"0 "});
    EXPECT_EQ(unnamed->GetComponent<host::SkeletalAnimation>()->State()->GetCurrent(0), nullptr);
}

TEST_F(StoryIntroTest, ReleasingAReplaysTheIntroAndReleasingSHidesOnTheStoryScreenOnly) {
    auto intro = Make<StorySkeletalAnimation>();
    Frames(3);
    EXPECT_EQ(Calls(), List{"0 start"});
    driver->Key("a", kFrame);  // down, then up
    EXPECT_EQ(Calls(), List{"0 start"});
    // The replay's idle comes two seconds after the release, the first
    // intro's never.
    ExpectIdleAfterTwoSeconds();
    driver->Key("s", kFrame);
    EXPECT_EQ(Calls(), List{"0 hide"});
    // The first intro listens to the same keys and would add its calls to those of the second.
    Host().DestroyImmediate(intro->Object());

    Make<TestForStorySelectionView>();
    Frames(1);
    EXPECT_EQ(Calls(), List{"0 start"});
    driver->Key("a", kFrame);
    driver->Key("s", kFrame);
    Frames(4);
    // One idle and nothing else: "a" brought no second start and "s" no hide, and the idle of the
    // first start still came.
    EXPECT_EQ(Calls(), List{"0 idle loop"});
}

}  // namespace
}  // namespace storytest
