/*
 * Drives the tween runner through a fixture that pumps quarter-second frames, and checks when
 * callbacks fire and how values move. Sequences are built up by chained calls and do nothing until
 * the next pumped frame; from then on the runner advances them, with no handle needed from the
 * test. Callbacks report into the fixture's log or into locals they capture by reference, which
 * the assertions read after a known number of frames. Completion, looping, killing and a vanished
 * target are each told apart by what was recorded.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/MeshRenderer.h"
#include "platform/tween/TweenRunner.h"
#include "support/HostDriver.h"

namespace tweentest {
namespace {

using tween::TweenRunner;

// Frames of a quarter second, so times below land on frame boundaries.
class TweenTest : public ::testing::Test {
protected:
    // Four frames make one second: a callback at 0.5 is due on the second frame, the end of a
    // one-second tween on the fourth.
    void Frames(int n) { driver.PumpFrames(n, 0.25); }
    testsupport::HostDriver driver{"tween"};
    std::vector<std::string> log;
};

// The first frame reaches 0.25 and so passes time zero, which fires "start". The second reaches
// 0.5 for "half", the third (0.75) adds nothing, and the fourth reaches 1.0, where the trailing
// interval ends and completion runs.
TEST_F(TweenTest, ASequenceRunsItsCallbacksAtTheirTimesFromTheFrameAfterItWasMade) {
    auto seq = TweenRunner::NewSequence();
    seq->AppendCallback([&] { log.push_back("start"); })
        .AppendInterval(0.5)
        .AppendCallback([&] { log.push_back("half"); })
        .AppendInterval(0.5);
    seq->OnComplete([&] { log.push_back("done"); });
    EXPECT_TRUE(log.empty());
    Frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    Frames(1);
    EXPECT_EQ(log.size(), 2u);
    Frames(1);
    EXPECT_EQ(log.size(), 2u);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "half", "done"}));
    EXPECT_TRUE(seq->IsComplete());
    EXPECT_FALSE(seq->IsActive());
    EXPECT_EQ(TweenRunner::Instance().ActiveCount(), 0u);
}

// The callback sits behind the interval, so it fires at the end of each half-second pass: 2.0 /
// 0.5 gives 4. A plain kill stops the count without marking the sequence complete.
TEST_F(TweenTest, AnEndlessLoopRestartsFromItsBeginningUntilKilled) {
    int fired = 0;
    auto seq = TweenRunner::NewSequence();
    seq->AppendInterval(0.5).AppendCallback([&] { ++fired; });
    seq->SetLoops(-1);
    Frames(8);  // two seconds
    EXPECT_EQ(fired, 4);
    EXPECT_EQ(seq->CompletedLoops(), 4);
    seq->Kill();
    Frames(8);
    EXPECT_EQ(fired, 4);
    EXPECT_FALSE(seq->IsComplete());
}

TEST_F(TweenTest, KillWithCompletionRunsWhatIsLeftOfThePassAndTheCompletion) {
    struct Case {
        const char* name;
        bool complete;
        int loops;
        std::vector<std::string> expected;
    };
    // The ten-second interval is far from over after one frame, so "cb" can come from the kill
    // alone. For the endless loop, completing means finishing the current pass once.
    const Case cases[] = {
        {"kill", false, 1, {}},
        {"kill and complete", true, 1, {"cb", "done"}},
        {"kill and complete an endless loop", true, -1, {"cb", "done"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto seq = TweenRunner::NewSequence();
        seq->AppendInterval(10).AppendCallback([&] { log.push_back("cb"); });
        seq->SetLoops(c.loops).OnComplete([&] { log.push_back("done"); });
        Frames(1);
        seq->Kill(c.complete);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(seq->IsActive());
        // Asks for completion even where the first kill did not, so a late request must not run
        // the skipped callbacks.
        seq->Kill(true);  // a second kill does nothing
        Frames(2);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(TweenTest, ACallbackThatCompletesItsOwnSequenceRunsTheRestOnce) {
    // Captured by reference, so the callback reaches its own sequence without adding an owner to
    // it.
    std::shared_ptr<tween::Sequence> seq = TweenRunner::NewSequence();
    seq->AppendCallback([&] {
           log.push_back("a");
           seq->Kill(true);
       })
        .AppendInterval(1)
        .AppendCallback([&] { log.push_back("b"); });
    seq->OnComplete([&] { log.push_back("done"); });
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "done"}));
    // Two seconds pass the point where "b" was due by the clock; it must not fire again.
    Frames(8);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweenTest, ValueTweensMoveFromWhereTheTargetIsAndStopWhenItGoes) {
    auto object = driver.Host().CreateObject("mover");
    object->transform().localPosition = glm::vec3(1, 0, 0);
    bool moved = false;
    auto move = TweenRunner::DoLocalMove(object, glm::vec3(3, 4, 0), 1.0);
    move->OnComplete([&] { moved = true; });
    // Half of the second is over, so x is 1 + 0.5 * (3 - 1) = 2 and y is 0.5 * 4 = 2.
    Frames(2);
    EXPECT_FLOAT_EQ(object->transform().localPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(object->transform().localPosition.y, 2.0f);
    Frames(2);
    EXPECT_EQ(object->transform().localPosition, glm::vec3(3, 4, 0));
    EXPECT_TRUE(moved);

    auto material = object->AddComponent<tween::MaterialColor>();
    material->color = glm::vec4(0, 0, 0, 1);
    bool coloured = false;
    auto colour = TweenRunner::DoColor(material, glm::vec4(1, 1, 1, 1), 1.0);
    colour->OnComplete([&] { coloured = true; });
    Frames(1);
    EXPECT_FLOAT_EQ(material->color.r, 0.25f);
    // One quarter has run. The four frames that follow would finish the tween, so a missing
    // completion shows that the lost target ended it.
    driver.Host().Destroy(object.get());
    Frames(4);
    EXPECT_FALSE(coloured);
    EXPECT_FALSE(colour->IsActive());
}

TEST_F(TweenTest, ARendererColourTweenEndsWithItsOwnMaterialAtTheTarget) {
    auto object = driver.Host().CreateObject("painted");
    auto renderer = object->AddComponent<host::MeshRenderer>();
    auto shared = std::make_shared<host::Material>(host::Shader::Find(host::Shader::FallbackName), "Paint");
    shared->SetColor(glm::vec4(0, 0, 0, 1));
    renderer->SetSharedMaterial(shared);
    bool coloured = false;
    auto colour = TweenRunner::DoColor(renderer, glm::vec4(1, 0.5f, 0, 1), 1.0);
    colour->OnComplete([&] { coloured = true; });
    Frames(2);
    // Compares pointers: the tween has given the renderer a material of its own, so others using
    // `shared` keep their colour.
    ASSERT_NE(renderer->SharedMaterial(), shared);
    EXPECT_FLOAT_EQ(renderer->SharedMaterial()->Color().r, 0.5f);
    Frames(2);
    EXPECT_TRUE(coloured);
    EXPECT_EQ(renderer->GetMaterial()->GetColor("_Color"), glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(shared->Color(), glm::vec4(0, 0, 0, 1));
}

TEST_F(TweenTest, SnappingLandsOnWholeUnits) {
    auto object = driver.Host().CreateObject("snapper");
    TweenRunner::DoLocalMove(object, glm::vec3(10, 0, 0), 1.0, true);
    Frames(1);
    EXPECT_EQ(object->transform().localPosition.x, 3.0f);  // 2.5 rounds away from zero
}

TEST_F(TweenTest, AThrowingCallbackIsReportedAndTheOtherTweensRun) {
    auto bad = TweenRunner::NewSequence();
    bad->AppendCallback([] { throw std::runtime_error("tween callback failed"); });
    int good = 0;
    // Made after the throwing sequence and due in the same frame, so the error must stay confined
    // to its own tween.
    TweenRunner::NewSequence()->AppendCallback([&] { ++good; });
    Frames(1);
    EXPECT_EQ(good, 1);
    EXPECT_TRUE(driver.LogContains("Failed to run a tween callback: tween callback failed"));
}

// With no interval a pass takes no time, and an endless loop could repeat forever inside one
// frame. One pass per frame bounds it: three frames, three calls.
TEST_F(TweenTest, AZeroLengthLoopRunsOncePerFrame) {
    int fired = 0;
    auto seq = TweenRunner::NewSequence();
    seq->AppendCallback([&] { ++fired; }).SetLoops(-1);
    Frames(3);
    EXPECT_EQ(fired, 3);
    // Ends the loop while `fired`, which the callback refers to, is still alive.
    seq->Kill();
}

}  // namespace
}  // namespace tweentest
