/*
 * Checks in which order the host sends a component its lifecycle notices, and what becomes of
 * objects that are destroyed, cloned or left behind by a scene load. Probe writes its notices as
 * tag:notice into a journal owned by the fixture, which it reaches through a file-wide pointer set
 * for the length of a test. The tests pump frames by hand and compare the journal with the
 * sequence they expect. Clearing the journal between steps keeps one step's notices out of the
 * next comparison.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

std::vector<std::string>* g_journal = nullptr;

class Probe : public host::Component {
public:
    std::string tag = "probe";
    void Note(const std::string& what) {
        if (g_journal) g_journal->push_back(tag + ":" + what);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    // A missing tag key keeps the tag the probe already has. The target comes as a reference in
    // the JSON, which the context turns into the object itself.
    void ReadFields(const nlohmann::json& f, host::FieldContext& ctx) override {
        tag = f.value("tag", tag);
        if (f.contains("target")) target = ctx.ResolveObject(f["target"]);
    }
    std::shared_ptr<host::SceneObject> target;
};

class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override { g_journal = &journal; }
    void TearDown() override { g_journal = nullptr; }
    std::vector<std::string> journal;
};

TEST_F(NoticeTest, CreationRunsInsideAddThenEnableStartBeforeFirstUpdate) {
    testsupport::HostDriver d("notice");
    auto obj = d.Host().CreateObject("A");
    obj->AddComponent<Probe>();
    // No frame has run yet, so both notices came from inside AddComponent. Start waits for the
    // first frame, where it comes ahead of update.
    EXPECT_EQ(journal, (std::vector<std::string>{"probe:create", "probe:enable"}));
    d.PumpFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"probe:create", "probe:enable", "probe:start",
                                                 "probe:update", "probe:late"}));
    journal.clear();
    // Destroy sends nothing by itself: the next frame still gives the object update and late
    // update, and only then disable and destroy.
    d.Host().Destroy(obj.get());
    EXPECT_TRUE(journal.empty()) << "destroy is deferred to the end of the frame";
    EXPECT_FALSE(obj->IsDestroyed());
    d.PumpFrames(1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"probe:update", "probe:late", "probe:disable", "probe:destroy"}));
    EXPECT_TRUE(obj->IsDestroyed());
    EXPECT_EQ(d.Host().Find("A"), nullptr);
}

TEST_F(NoticeTest, InactiveObjectDefersCreationUntilActivated) {
    testsupport::HostDriver d("inactive");
    auto obj = d.Host().CreateObject("B");
    obj->SetActive(false);
    auto probe = obj->AddComponent<Probe>();
    EXPECT_TRUE(journal.empty());
    d.PumpFrames(1);
    EXPECT_TRUE(journal.empty());
    // Activation makes up for the create and enable that AddComponent held back. No frame is
    // pumped after it, so start does not show up in this test.
    obj->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"probe:create", "probe:enable"}));
    journal.clear();
    // Disabling the component and deactivating its object send the same disable notice, and
    // switching the component back on sends enable without a second create.
    probe->SetEnabled(false);
    probe->SetEnabled(true);
    obj->SetActive(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"probe:disable", "probe:enable", "probe:disable"}));
}

TEST_F(NoticeTest, TemplateBuildsWholeTreeBeforeCreationNotices) {
    testsupport::HostDriver d("template");
    d.Host().Registry().Register<Probe>("Probe");
    // In nlohmann's brace syntax a list of pairs that each begin with a string becomes an object,
    // and other lists become arrays. The root's target names a leaf two levels down, by a path
    // relative to the root.
    nlohmann::json tree = {
        {"name", "Root"},
        {"components", {{{"type", "Probe"}, {"tag", "root"}, {"target", {{"ref", "Child/Leaf"}}}}}},
        {"children",
         {{{"name", "Child"},
           {"children", {{{"name", "Leaf"}, {"components", {{{"type", "Probe"}, {"tag", "leaf"}}}}}}}}}}};
    auto root = d.Host().InstantiateTree(tree);
    // The tags show that the fields were read before OnCreate ran: a probe still without them
    // would have written probe:create.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"root:create", "root:enable", "leaf:create", "leaf:enable"}));
    auto probe = root->GetComponent<Probe>();
    ASSERT_TRUE(probe->target);
    EXPECT_EQ(probe->target->Name(), "Leaf");
    EXPECT_EQ(probe->TypeName(), "Probe");
    EXPECT_EQ(d.Host().Find("Root/Child/Leaf").get(), probe->target.get());

    // A clone copies registered components with their fields.
    journal.clear();
    auto clone = d.Host().Instantiate(*root);
    EXPECT_EQ(clone->Name(), "Root(Clone)");
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(NoticeTest, DestroyedHandlesStayValidAndReportDestroyed) {
    testsupport::HostDriver d("handles");
    auto parent = d.Host().CreateObject("P");
    auto child = d.Host().CreateObject("C", parent.get());
    auto probe = child->AddComponent<Probe>();
    // The child and its component go within this call, with no frame pumped. The shared handles
    // keep their memory alive, so the probe can still be asked for its object.
    d.Host().DestroyImmediate(parent.get());
    EXPECT_TRUE(parent->IsDestroyed());
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_TRUE(probe->IsDestroyed());
    EXPECT_EQ(probe->Object(), child.get());
    EXPECT_EQ(d.Host().Find("P"), nullptr);
}

TEST_F(NoticeTest, PersistentObjectsSurviveSingleSceneLoad) {
    testsupport::HostDriver d("persist");
    d.Host().RegisterScene("Next", {{"objects", {{{"name", "InNext"}}}}});
    auto keep = d.Host().CreateObject("Keep");
    d.Host().DontDestroyOnLoad(keep.get());
    auto drop = d.Host().CreateObject("Drop");
    std::vector<std::string> loaded;
    d.Host().AddSceneLoadedHandler([&](host::Scene& s, host::LoadSceneMode m) {
        loaded.push_back(s.Name() + (m == host::LoadSceneMode::Single ? ":single" : ":additive"));
    });
    // A single load is done when the call returns: the object of the old scene is destroyed, the
    // persistent one kept and the handler called once, with no frame pumped.
    ASSERT_TRUE(d.Host().LoadScene("Next"));
    EXPECT_TRUE(drop->IsDestroyed());
    EXPECT_FALSE(keep->IsDestroyed());
    EXPECT_TRUE(keep->IsPersistent());
    EXPECT_NE(d.Host().Find("InNext"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Next:single"}));
    // An unregistered name gives a false return and a log line, not an exception.
    EXPECT_FALSE(d.Host().LoadScene("Missing"));
    EXPECT_TRUE(d.LogContains("Missing"));
}

TEST_F(NoticeTest, ExceptionInANoticeIsLoggedAndOthersStillRun) {
    struct Thrower : host::Component {
        void OnUpdate() override { throw std::runtime_error("boom"); }
    };
    testsupport::HostDriver d("throw");
    auto a = d.Host().CreateObject("A");
    a->AddComponent<Thrower>();
    auto b = d.Host().CreateObject("B");
    // The probe sits on another object, so its update shows that the throw did not end the round
    // of notices.
    b->AddComponent<Probe>();
    d.PumpFrames(1);
    EXPECT_TRUE(d.LogContains("boom"));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "probe:update"), journal.end());
}

}  // namespace

namespace {

// Waits before its first note, so starting it writes nothing and a later frame adds one entry. The
// loop has no end of its own; the driver holding it is a local of the test and goes before the
// fixture's journal, which the routine refers to.
host::Routine EveryFrame(std::vector<std::string>& journal) {
    while (true) {
        co_await host::WaitNextFrame{};
        journal.push_back("routine");
    }
}

TEST_F(NoticeTest, PhasesAfterRoutinesRunBetweenRoutinesAndLateUpdateInOrderAdded) {
    testsupport::HostDriver d("phases");
    auto probe = d.Host().CreateObject("P")->AddComponent<Probe>();
    probe->StartRoutine(EveryFrame(journal));
    int first = d.Host().AddPhaseAfterRoutines([this] { journal.push_back("phase1"); });
    d.Host().AddPhaseAfterRoutines([this] {
        journal.push_back("phase2");
        // Thrown phases are logged; the frame goes on.
        throw std::runtime_error("phase failed");
    });
    // This frame holds the one-time start notice; clearing the journal after it leaves a plain
    // frame to compare.
    d.PumpFrames(1);
    journal.clear();
    d.PumpFrames(1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"probe:update", "routine", "phase1", "phase2", "probe:late"}));
    EXPECT_TRUE(d.LogContains("phase failed"));
    // By now phase2 has thrown twice, yet it still runs in the next frame, while the removed
    // phase1 is gone.
    d.Host().RemovePhaseAfterRoutines(first);
    journal.clear();
    d.PumpFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"probe:update", "routine", "phase2", "probe:late"}));
}

}  // namespace
