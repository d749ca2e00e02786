/*
 * Drives the timeline, skeletal, virtual camera and particle components through a test host and
 * checks what they show after a known amount of game time. Each test builds its own HostDriver,
 * creates objects, adds components to them and pumps frames of a chosen length, so expected times
 * follow from frames multiplied by step. Results are read back from the components, from handlers
 * that count their calls, and from the host's records and log. The asset readers are also fed
 * malformed text, which must end in std::runtime_error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/animation/AnimationModule.h"
#include "platform/animation/CameraBrain.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/animation/VirtualCamera.h"
#include "platform/graphics/Camera.h"
#include "support/HostDriver.h"

namespace {

using host::TimelinePlayer;

// Clips of track t2 run from 1 to 2 and from 2 to 5, so the last clip ends exactly at the declared
// duration of 5. Outputs refer to tracks by key, not by name.
const char* CameraTimeline = R"({
  "duration": 5,
  "tracks": [{"key": "t1", "name": "Camera", "clips": [{"name": "pan", "start": 0, "duration": 2}]},
             {"key": "t2", "name": "Anim", "clips": [{"name": "a", "start": 1, "duration": 1}, {"name": "b", "start": 2, "duration": 3}]}],
  "outputs": [{"streamName": "Camera Track", "source": "t1"}, {"streamName": "Anim", "source": "t2"}]
})";

std::shared_ptr<TimelinePlayer> MakePlayer(testsupport::HostDriver& d) {
    auto player = d.Host().CreateObject("director")->AddComponent<TimelinePlayer>();
    player->playableAsset = host::TimelineAsset::Read("tl/camera.playable", CameraTimeline);
    return player;
}

TEST(TimelinePlayer, PlaysByGameTimeStopsAndNotifies) {
    testsupport::HostDriver d("timeline-play");
    auto player = MakePlayer(d);
    EXPECT_DOUBLE_EQ(player->Duration(), 5.0);
    int stopped = 0;
    int removed = 0;
    player->AddStoppedHandler([&](TimelinePlayer&) { ++stopped; });
    int gone = player->AddStoppedHandler([&](TimelinePlayer&) { ++removed; });
    player->Play();
    // Thirty steps of 1/30 s make one second of game time, which the player must have followed.
    d.PumpFrames(30, 1.0 / 30.0);
    EXPECT_NEAR(player->Time(), 1.0, 1e-9);
    player->SetTime(2.5);
    EXPECT_EQ(player->Time(), 2.5);
    player->Evaluate();
    EXPECT_EQ(player->EvaluateCount(), 1);
    // Removal has to come before Stop, because Stop is what calls the handlers; the removed one
    // must then stay at 0.
    EXPECT_TRUE(player->RemoveStoppedHandler(gone));
    player->Stop();
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(player->Time(), 0.0);
    EXPECT_EQ(player->State(), host::TimelinePlayState::Paused);
    // A stopped player must ignore further frames: 0.3 s pass and the time stays at 0.
    d.PumpFrames(3, 0.1);
    EXPECT_EQ(player->Time(), 0.0);
    for (const char* kind : {"timeline.play", "timeline.time", "timeline.evaluate", "timeline.stop"})
        EXPECT_EQ(d.Host().Records().Count(kind, "director"), 1u) << kind;
}

TEST(TimelinePlayer, EndBehavioursAndManualTime) {
    // Six seconds are played on a five-second timeline. Hold stays at 5 and still counts as
    // playing, Loop arrives at 6 - 5 = 1, and None stops by itself, which puts the time back to 0
    // and notifies once.
    struct Case {
        host::TimelineWrapMode mode;
        double expectedTime;
        bool playing;
        int notices;
    } cases[] = {
        {host::TimelineWrapMode::Hold, 5.0, true, 0},
        {host::TimelineWrapMode::Loop, 1.0, true, 0},
        {host::TimelineWrapMode::None, 0.0, false, 1},
    };
    for (auto& c : cases) {
        testsupport::HostDriver d("timeline-end");
        auto player = MakePlayer(d);
        player->extrapolationMode = c.mode;
        int notices = 0;
        player->AddStoppedHandler([&](TimelinePlayer&) { ++notices; });
        player->Play();
        d.PumpFrames(24, 0.25);  // 6 s
        EXPECT_NEAR(player->Time(), c.expectedTime, 1e-9) << static_cast<int>(c.mode);
        EXPECT_EQ(player->State() == host::TimelinePlayState::Playing, c.playing);
        EXPECT_EQ(notices, c.notices);
    }
    testsupport::HostDriver d("timeline-manual");
    auto player = MakePlayer(d);
    // In manual mode frames do not move the time, even though Play was called.
    player->timeUpdateMode = host::TimelineUpdateMode::Manual;
    player->Play();
    d.PumpFrames(5, 0.1);
    EXPECT_EQ(player->Time(), 0.0);
}

TEST(TimelinePlayer, BindsOutputsAndListsTrackClips) {
    testsupport::HostDriver d("timeline-bind");
    auto player = MakePlayer(d);
    auto target = d.Host().CreateObject("actor");
    std::string source;
    // A binding is made in two steps: the stream name finds the output, and the output's source
    // key is what the binding is stored under. Binding t2 must leave t1 unbound.
    for (auto& o : player->Outputs())
        if (o.streamName == "Anim") source = o.sourceKey;
    ASSERT_EQ(source, "t2");
    player->SetGenericBinding(source, target);
    EXPECT_EQ(player->GetGenericBinding("t2"), target);
    EXPECT_EQ(player->GetGenericBinding("t1"), nullptr);
    auto* track = player->playableAsset->FindTrack("t2");
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->clips.size(), 2u);
    EXPECT_EQ(track->clips[1].displayName, "b");

    // With no asset to supply a duration, the one given to SetDuration is what the player reports.
    player->playableAsset.reset();
    player->SetDuration(3);
    EXPECT_DOUBLE_EQ(player->Duration(), 3.0);
    // In order: a negative duration, an output whose source is no track, two tracks with one key,
    // a clip starting before 0, and text that is not JSON.
    for (const char* bad : {R"({"duration": -1})", R"({"outputs": [{"streamName": "x", "source": "none"}]})",
                            R"({"tracks": [{"key": "a"}, {"key": "a"}]})",
                            R"({"tracks": [{"key": "a", "clips": [{"start": -2}]}]})", "nope"})
        EXPECT_THROW(host::TimelineAsset::Read("bad.playable", bad), std::runtime_error) << bad;
}

std::shared_ptr<host::SkeletalAnimation> MakeSkeletal(testsupport::HostDriver& d) {
    auto skeletal = d.Host().CreateObject("spine")->AddComponent<host::SkeletalAnimation>();
    skeletal->skeletonDataAsset = host::SkeletonData::Read(
        "sk/hero.skel",
        R"({"animations": [{"name": "idle", "duration": 1.2}, {"name": "walk", "duration": 0.5}]})");
    // The data asset has to be assigned before this call, and the callers use State() straight
    // after it.
    skeletal->Initialize(true);
    return skeletal;
}

TEST(SkeletalAnimation, CompletesOncePerPassOnTime) {
    // The idle animation lasts 1.2 s and the frame counts keep clear of exact multiples of it.
    // Looping for 2.5 s passes 1.2 and 2.4, so two completions; without looping, 4 s still give
    // one. At time scale 2, five frames cover 1.0 s of animation and seven cover 1.4 s.
    struct Case {
        bool loop;
        float timeScale;
        int frames;  // of 0.1 s
        int completes;
    } cases[] = {
        {true, 1, 11, 0},  {true, 1, 13, 1}, {true, 1, 25, 2},
        {false, 1, 40, 1}, {true, 2, 5, 0},  {true, 2, 7, 1},
    };
    for (auto& c : cases) {
        testsupport::HostDriver d("skeletal-complete");
        auto skeletal = MakeSkeletal(d);
        int stateCompletes = 0;
        int entryCompletes = 0;
        // The state's event and the entry's own event are counted separately, since each pass must
        // raise both exactly once.
        skeletal->State()->complete.Add([&](host::TrackEntry& e) {
            EXPECT_EQ(e.AnimationName(), "idle");
            ++stateCompletes;
        });
        auto entry = skeletal->State()->SetAnimation(0, "idle", c.loop);
        ASSERT_NE(entry, nullptr);
        entry->timeScale = c.timeScale;
        entry->complete.Add([&](host::TrackEntry&) { ++entryCompletes; });
        d.PumpFrames(c.frames, 0.1);
        EXPECT_EQ(stateCompletes, c.completes) << c.loop << " x" << c.timeScale << " " << c.frames;
        EXPECT_EQ(entryCompletes, c.completes);
    }
}

TEST(SkeletalAnimation, NamesSetAndClearTracks) {
    testsupport::HostDriver d("skeletal-names");
    auto skeletal = MakeSkeletal(d);
    skeletal->loop = true;
    skeletal->SetAnimationName("walk");
    ASSERT_NE(skeletal->State()->GetCurrent(0), nullptr);
    EXPECT_EQ(skeletal->State()->GetCurrent(0)->AnimationName(), "walk");
    EXPECT_TRUE(skeletal->State()->GetCurrent(0)->loop);

    // An unknown name returns null and is logged, but the running animation is kept. The
    // component's setter behaves alike, so its name still reads walk afterwards.
    EXPECT_EQ(skeletal->State()->SetAnimation(0, "fly", true), nullptr);
    EXPECT_TRUE(d.LogContains("fly"));
    EXPECT_EQ(skeletal->State()->GetCurrent(0)->AnimationName(), "walk");
    skeletal->SetAnimationName("fly");
    EXPECT_EQ(skeletal->AnimationName(), "walk");

    // After this call track 0 has no entry, and the state-level call below empties track 1 in the
    // same way. That call returns null just as the unknown name did, so a null result alone does
    // not tell whether the track was cleared.
    skeletal->SetAnimationName("");
    EXPECT_EQ(skeletal->State()->GetCurrent(0), nullptr);
    skeletal->State()->SetAnimation(1, "idle", false);
    EXPECT_EQ(skeletal->State()->SetAnimation(1, "", false), nullptr);
    EXPECT_EQ(skeletal->State()->GetCurrent(1), nullptr);
    EXPECT_GE(d.Host().Records().Count("skeletal.setAnimation"), 3u);
    auto dump = host::AnimationModule::DumpState();
    ASSERT_FALSE(dump["skeletal"].empty());
    // In order: a negative duration, an animation without a name, a name used twice, and an object
    // where the list belongs.
    for (const char* bad :
         {R"({"animations": [{"name": "a", "duration": -1}]})", R"({"animations": [{"duration": 1}]})",
          R"({"animations": [{"name": "a"}, {"name": "a"}]})", R"({"animations": {}})"})
        EXPECT_THROW(host::SkeletonData::Read("bad.skel", bad), std::runtime_error) << bad;
}

TEST(CameraBrain, FollowsTheHighestPriorityVirtualCamera) {
    testsupport::HostDriver d("camera-brain");
    // The brain sits on the same object as the real camera; it copies the winner's field of view
    // onto that camera and the winner's position onto this object.
    auto rig = d.Host().CreateObject("main");
    auto camera = rig->AddComponent<host::Camera>();
    auto brain = rig->AddComponent<host::CameraBrain>();
    auto low = d.Host().CreateObject("low")->AddComponent<host::VirtualCamera>();
    low->priority = 10;
    low->fieldOfView = 40;
    low->transform().SetPosition({1, 0, 0});
    auto high = d.Host().CreateObject("high")->AddComponent<host::VirtualCamera>();
    high->priority = 20;
    high->fieldOfView = 30;
    high->transform().SetPosition({0, 2, -5});
    d.PumpFrames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 30);
    EXPECT_EQ(rig->transform().Position(), glm::vec3(0, 2, -5));
    EXPECT_EQ(brain->ActiveVirtualCamera(), high);

    // Equal priority: the latest enabled wins.
    high->SetEnabled(false);
    low->priority = 20;
    high->SetEnabled(true);
    // Switching low off and on makes it the latest enabled, after high, so its field of view of 40
    // wins the tie at priority 20.
    low->SetEnabled(false);
    low->SetEnabled(true);
    d.PumpFrames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);

    // With the brain disabled, values set by hand must survive a frame, although both virtual
    // cameras are still enabled.
    brain->SetEnabled(false);
    camera->fieldOfView = 55;
    rig->transform().SetPosition({9, 9, 9});
    d.PumpFrames(1);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 55);
    EXPECT_EQ(rig->transform().Position(), glm::vec3(9, 9, 9));
}

TEST(ParticleSystem, PlaysOnActivationAndStopsWithChildren) {
    testsupport::HostDriver d("particles");
    auto parent = d.Host().CreateObject("fx");
    // The parent is made inactive before the systems are added, so that neither starts until the
    // activation further down.
    parent->SetActive(false);
    auto child = d.Host().CreateObject("spark", parent.get());
    auto root = parent->AddComponent<host::ParticleSystem>();
    auto sub = child->AddComponent<host::ParticleSystem>();
    EXPECT_FALSE(root->IsPlaying());
    parent->SetActive(true);
    EXPECT_TRUE(root->IsPlaying());
    EXPECT_TRUE(sub->IsPlaying());
    root->Stop();
    EXPECT_TRUE(root->IsStopped());
    EXPECT_TRUE(sub->IsStopped());
    // Passing false leaves the children out, whereas the plain Stop above reached the child too.
    root->Play(false);
    EXPECT_TRUE(root->IsPlaying());
    EXPECT_FALSE(sub->IsPlaying());

    // Both settings are changed while the system is already playing and must still take effect:
    // 1.1 s exceed the duration of 1, so it stops on its own.
    root->loop = false;
    root->duration = 1;
    d.PumpFrames(11, 0.1);
    EXPECT_TRUE(root->IsStopped());
}

}  // namespace
