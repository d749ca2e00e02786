// 2D contacts between objects: begin, persisting on every fixed step and end
// reach the receivers on both objects, each told of the other; repeated,
// unknown and dead contacts change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/Contacts2D.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

// Both listeners write to this one journal, so the order in which the two objects are told can be
// checked along with what they are told. The fixture's constructor empties it, since it outlives
// each test.
std::vector<std::string> g_heard;

class Listener : public host::Component, public host::ContactReceiver2D {
public:
    void OnTriggerEnter2D(host::SceneObject& other) override { Note("enter", other); }
    void OnTriggerStay2D(host::SceneObject& other) override {
        Note("stay", other);
        // Ending the contact here nests the exit notices inside the stay notice, while the host is
        // still going through the step's contacts.
        if (endOnStay) host::Host::Current().Contacts().End(*Object(), other);
    }
    void OnTriggerExit2D(host::SceneObject& other) override { Note("exit", other); }
    bool endOnStay = false;

private:
    void Note(const char* what, host::SceneObject& other) {
        g_heard.push_back(Object()->Name() + " " + what + " " + other.Name());
    }
};

class Contacts2DTest : public ::testing::Test {
protected:
    Contacts2DTest() {
        g_heard.clear();
        a = d.Host().CreateObject("A");
        b = d.Host().CreateObject("B");
        listenerA = a->AddComponent<Listener>();
        listenerB = b->AddComponent<Listener>();
    }
    host::Contacts2D& C() { return d.Host().Contacts(); }
    std::string Heard() {
        std::string out;
        // The separator goes before each line but the first. Emptying the journal afterwards means
        // the next call returns only what was heard since this one.
        for (const auto& line : g_heard) out += (out.empty() ? "" : ", ") + line;
        g_heard.clear();
        return out;
    }
    // One fixed step (0.02 s) per frame.
    void Steps(int frames) { d.PumpFrames(frames, 0.02); }

    testsupport::HostDriver d{"contacts"};
    host::ObjectPtr a, b;
    std::shared_ptr<Listener> listenerA, listenerB;
};

TEST_F(Contacts2DTest, BothSidesHearTheBeginEveryFixedStepOfItAndTheEnd) {
    ASSERT_TRUE(C().Begin(*a, *b));
    EXPECT_EQ("A enter B, B enter A", Heard());
    EXPECT_TRUE(C().Touching(*b, *a));
    Steps(2);
    EXPECT_EQ("A stay B, B stay A, A stay B, B stay A", Heard());
    // A frame of 0.04 s holds two fixed steps of 0.02 s, so stay is heard twice on each side, as
    // in two frames of one step.
    d.PumpFrames(1, 0.04);
    EXPECT_EQ("A stay B, B stay A, A stay B, B stay A", Heard()) << "two fixed steps in one frame";
    // The pair is given in the opposite order to Begin and still matches. The object named first
    // is told first, so B hears its exit before A.
    ASSERT_TRUE(C().End(*b, *a));
    EXPECT_EQ("B exit A, A exit B", Heard());
    Steps(1);
    EXPECT_EQ("", Heard());
    EXPECT_EQ(0u, C().Count());
}

TEST_F(Contacts2DTest, RepeatedUnknownAndSelfContactsChangeNothing) {
    ASSERT_TRUE(C().Begin(*a, *b));
    Heard();
    EXPECT_FALSE(C().Begin(*a, *b));
    EXPECT_FALSE(C().Begin(*b, *a));
    EXPECT_FALSE(C().Begin(*a, *a));
    auto c = d.Host().CreateObject("C");
    EXPECT_FALSE(C().End(*a, *c));
    EXPECT_EQ("", Heard());
    EXPECT_EQ(1u, C().Count());
    // An object with no receiver takes part silently.
    ASSERT_TRUE(C().Begin(*a, *c));
    EXPECT_EQ("A enter C", Heard());
}

TEST_F(Contacts2DTest, DisabledReceiversHearNothingAndADestroyedObjectDropsItsContacts) {
    // Only the receiver is disabled, not its object, so the contact still begins and A is told of
    // B.
    listenerB->SetEnabled(false);
    ASSERT_TRUE(C().Begin(*a, *b));
    Steps(1);
    EXPECT_EQ("A enter B, A stay B", Heard());
    listenerB->SetEnabled(true);
    // B's listener is enabled again beforehand, so the empty journal shows that destroying A sends
    // B no exit notice either.
    d.Host().DestroyImmediate(a.get());
    Steps(2);
    EXPECT_EQ("", Heard());
    EXPECT_EQ(0u, C().Count());
    EXPECT_FALSE(C().End(*a, *b));
}

TEST_F(Contacts2DTest, AReceiverMayEndItsContactWhileItPersists) {
    ASSERT_TRUE(C().Begin(*a, *b));
    Heard();
    // Only A ends the contact. A hears stay first, so both exits come before B's turn, B gets no
    // stay for that step, and the second step adds nothing.
    listenerA->endOnStay = true;
    Steps(2);
    EXPECT_EQ("A stay B, A exit B, B exit A", Heard());
}

}  // namespace
