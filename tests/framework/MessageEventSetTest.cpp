/*
 * Runs CommonEventSet through its contract: callbacks are registered under a message name, run
 * from newest to oldest by FireMsg, and removed by pointer identity. Most tests give the callbacks
 * a local journal to write tags into, then compare it with the expected order. Later tests change,
 * empty or destroy the set from inside a running callback and show that a fire works through the
 * list it started with. One test goes through two BaseManager components to show that they don't
 * share a set. A journal is captured by reference, so it must live until the last fire that can
 * reach it.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/BaseManager.h"
#include "framework/CommonCShaperCallFun.h"
#include "framework/CommonEventSet.h"
#include "support/HostDriver.h"

namespace {

using FrameWork::BaseCommonCallFun;
using FrameWork::CommonCShaperCallFun;
using FrameWork::CommonEventSet;

// The tag is copied into the callback but the journal is held by reference. Every call makes a new
// object, so two results with equal tags still count as different callbacks when one is removed.
std::shared_ptr<BaseCommonCallFun> Note(std::vector<std::string>& journal, const std::string& tag) {
    return std::make_shared<CommonCShaperCallFun>(
        [&journal, tag](const std::any&) { journal.push_back(tag); });
}

// Registering A, B, C must give the journal C, B, A. Only C looks at the value; A and B ignore it.
TEST(MessageEventSet, FiresFromLastRegisteredToFirstAndPassesTheValue) {
    CommonEventSet set;
    std::vector<std::string> journal;
    std::vector<int> values;
    set.RegisterMsg("MSG", Note(journal, "A"));
    set.RegisterMsg("MSG", Note(journal, "B"));
    set.RegisterMsg("MSG", std::make_shared<CommonCShaperCallFun>([&](const std::any& v) {
                        journal.push_back("C");
                        // any_cast needs the exact stored type. The literal 7 arrives as an int; a
                        // long would throw std::bad_any_cast here and leave values empty.
                        values.push_back(std::any_cast<int>(v));
                    }));
    set.FireMsg("MSG", 7);
    EXPECT_EQ(journal, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(values, std::vector<int>{7});
}

// Names are compared exactly, so firing "luainit" must not reach a callback stored under
// "LUAINIT". Firing an unregistered name is a quiet no-op, not an error.
TEST(MessageEventSet, NamesAreCaseSensitiveAndUnknownNamesDoNothing) {
    CommonEventSet set;
    std::vector<std::string> journal;
    set.RegisterMsg("LUAINIT", Note(journal, "A"));
    set.FireMsg("luainit", {});
    set.FireMsg("OTHER", {});
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(set.HasMsg("luainit", nullptr));
}

// One pointer registered twice makes two entries. The first fire therefore writes two tags, and
// after a single RemoveMsg the next fire writes one.
TEST(MessageEventSet, DuplicateRegistrationRunsTwiceAndRemoveTakesOneAway) {
    CommonEventSet set;
    std::vector<std::string> journal;
    auto a = Note(journal, "A");
    set.RegisterMsg("MSG", a);
    set.RegisterMsg("MSG", a);
    set.FireMsg("MSG", {});
    EXPECT_EQ(journal.size(), 2u);

    journal.clear();
    set.RemoveMsg("MSG", a);
    // Still true, because one of the two entries is left.
    EXPECT_TRUE(set.HasMsg("MSG", a));
    set.FireMsg("MSG", {});
    EXPECT_EQ(journal.size(), 1u);
}

// Both callbacks would write the same tag, but they are separate objects. A caller has to keep the
// pointer it registered in order to remove it later.
TEST(MessageEventSet, RemovalIsByIdentityNotByEquality) {
    CommonEventSet set;
    std::vector<std::string> journal;
    auto a = Note(journal, "A");
    auto lookalike = Note(journal, "A");
    set.RegisterMsg("MSG", a);
    set.RemoveMsg("MSG", lookalike);
    // Removing under an unregistered name must leave the entry of the same callback under "MSG"
    // alone.
    set.RemoveMsg("UNKNOWN", a);
    EXPECT_TRUE(set.HasMsg("MSG", a));
    EXPECT_FALSE(set.HasMsg("MSG", lookalike));
}

// Tells an emptied list apart from a missing name: removing callbacks one by one leaves the name
// known, and RemoveAll drops the name as well.
TEST(MessageEventSet, NameStaysAfterItsLastCallbackIsRemoved) {
    CommonEventSet set;
    std::vector<std::string> journal;
    auto a = Note(journal, "A");
    auto b = Note(journal, "B");
    set.RegisterMsg("MSG", a);
    set.RegisterMsg("MSG", b);
    set.RemoveMsg("MSG", a);
    set.RemoveMsg("MSG", b);
    EXPECT_FALSE(set.HasMsg("MSG", a));
    EXPECT_FALSE(set.HasMsg("MSG", b));
    EXPECT_TRUE(set.HasMsgName("MSG"));
    // Firing a known name whose list is empty must run nothing.
    set.FireMsg("MSG", {});
    EXPECT_TRUE(journal.empty());

    set.RemoveAll();
    EXPECT_FALSE(set.HasMsgName("MSG"));
}

// Fire order is B, the null entry, the int throw, the runtime_error throw, then A. A sits behind
// all three bad entries, so its tag shows that the fire went on past them.
TEST(MessageEventSet, ThrowingCallbackDoesNotStopTheOthersNorReachTheHostLog) {
    testsupport::HostDriver driver("msg-throw");
    CommonEventSet set;
    std::vector<std::string> journal;
    set.RegisterMsg("MSG", Note(journal, "A"));
    set.RegisterMsg("MSG", std::make_shared<CommonCShaperCallFun>(
                               [](const std::any&) { throw std::runtime_error("callback failure"); }));
    // An int is not a std::exception, so a handler that catches only that type would let this one
    // escape from FireMsg.
    set.RegisterMsg("MSG", std::make_shared<CommonCShaperCallFun>([](const std::any&) { throw 42; }));
    // A null callback may be registered; the fire has to pass over it.
    set.RegisterMsg("MSG", nullptr);
    set.RegisterMsg("MSG", Note(journal, "B"));
    set.FireMsg("MSG", {});
    EXPECT_EQ(journal, (std::vector<std::string>{"B", "A"}));
    // The failures are swallowed without an Error or Exception entry in the host log, so a
    // throwing callback leaves no trace there.
    EXPECT_EQ(driver.CountLogs(host::LogType::Error), 0u);
    EXPECT_EQ(driver.CountLogs(host::LogType::Exception), 0u);
}

// The list starts as a, b, self. Since self is newest it runs first, and its changes happen while
// b and a are still waiting to run.
TEST(MessageEventSet, CallbacksMayChangeTheListDuringAFire) {
    CommonEventSet set;
    std::vector<std::string> journal;
    auto a = Note(journal, "A");
    auto b = Note(journal, "B");
    auto late = Note(journal, "late");
    // Declared before the lambda so that it can be captured by reference and filled by the
    // assignment below. Capturing it by value would copy a pointer that is still null.
    std::shared_ptr<BaseCommonCallFun> self;
    self = std::make_shared<CommonCShaperCallFun>([&](const std::any&) {
        journal.push_back("self");
        set.RemoveMsg("MSG", self);  // removes itself
        set.RegisterMsg("MSG", late);
    });
    set.RegisterMsg("MSG", a);
    set.RegisterMsg("MSG", b);
    set.RegisterMsg("MSG", self);
    set.FireMsg("MSG", {});
    // The running fire keeps its starting list: B and A still run, and "late", added midway, has
    // to wait.
    EXPECT_EQ(journal, (std::vector<std::string>{"self", "B", "A"}));

    journal.clear();
    set.FireMsg("MSG", {});
    // The list is now a, b, late. Had the first fire not removed self, "self" would show up here
    // too.
    EXPECT_EQ(journal, (std::vector<std::string>{"late", "B", "A"}));
}

// The clearing callback is registered last and so runs first. A is no longer in the set by then
// but still runs, because the fire had already begun; the next fire finds nothing.
TEST(MessageEventSet, RemoveAllDuringAFireLetsTheFireFinishItsList) {
    CommonEventSet set;
    std::vector<std::string> journal;
    set.RegisterMsg("MSG", Note(journal, "A"));
    set.RegisterMsg("MSG", std::make_shared<CommonCShaperCallFun>([&](const std::any&) {
                        journal.push_back("clear");
                        set.RemoveAll();
                    }));
    set.FireMsg("MSG", {});
    EXPECT_EQ(journal, (std::vector<std::string>{"clear", "A"}));
    journal.clear();
    set.FireMsg("MSG", {});
    EXPECT_TRUE(journal.empty());
}

// The std::any holds a shared_ptr, so the callbacks copy the pointer and not the vector.
// Registered as 0, 1, 2 and run in reverse, they leave 2, 1, 0 in the one shared vector.
TEST(MessageEventSet, ObjectValuesReachEveryCallbackAsTheSameObject) {
    CommonEventSet set;
    auto payload = std::make_shared<std::vector<int>>();
    for (int i = 0; i < 3; ++i)
        set.RegisterMsg("MSG", std::make_shared<CommonCShaperCallFun>([i](const std::any& v) {
                            std::any_cast<std::shared_ptr<std::vector<int>>>(v)->push_back(i);
                        }));
    set.FireMsg("MSG", payload);
    EXPECT_EQ(*payload, (std::vector<int>{2, 1, 0}));
}

// The managers sit on different host objects. A message registered with the first must be
// invisible to the second, both when asked for and when executed.
TEST(ManagerMessages, ManagerOperationsForwardToItsOwnSet) {
    testsupport::HostDriver driver("mgr-msg");
    auto first = driver.Host().CreateObject("M1")->AddComponent<FrameWork::BaseManager>();
    auto second = driver.Host().CreateObject("M2")->AddComponent<FrameWork::BaseManager>();
    std::vector<std::string> journal;
    auto a = Note(journal, "A");
    first->RegisterMsg("MSG", a);
    EXPECT_TRUE(first->HasMsg("MSG", a));
    EXPECT_FALSE(second->HasMsg("MSG", a));
    second->ExecuteMsg("MSG", {});
    EXPECT_TRUE(journal.empty());
    first->ExecuteMsg("MSG", {});
    EXPECT_EQ(journal, std::vector<std::string>{"A"});
    first->RemoveMsg("MSG", a);
    EXPECT_FALSE(first->HasMsg("MSG", a));
    first->RegisterMsg("MSG", a);
    first->RemoveAll();
    // RemoveAll on the manager drops the name too, just as it does on the set itself.
    EXPECT_FALSE(first->EventSet().HasMsgName("MSG"));
}

}  // namespace

namespace {

// The list is the callbacks' only owner in each case; each callback keeps
// using its own captured state after what it did, so a callback freed while
// it runs shows under the address sanitizer.
TEST(MessageEventSet, CallbacksOwnedOnlyByTheListOutliveWhatTheyDoToIt) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything. The set
        // comes as a reference to its unique_ptr, which lets a case destroy it.
        void (*act)(std::unique_ptr<CommonEventSet>& set, const std::shared_ptr<BaseCommonCallFun>& self);
        std::vector<std::string> firstFire, secondFire;
    };
    const Case cases[] = {
        {"removes itself",
         [](std::unique_ptr<CommonEventSet>& set, const std::shared_ptr<BaseCommonCallFun>& self) {
             set->RemoveMsg("MSG", self);
         },
         {"actor", "actor done", "A"},
         {"A"}},
        {"removes every name",
         [](std::unique_ptr<CommonEventSet>& set, const std::shared_ptr<BaseCommonCallFun>&) {
             set->RemoveAll();
         },
         {"actor", "actor done", "A"},
         {}},
        {"destroys the set",
         [](std::unique_ptr<CommonEventSet>& set, const std::shared_ptr<BaseCommonCallFun>&) { set.reset(); },
         {"actor", "actor done", "A"},
         {}},
    };
    for (const auto& c : cases) {
        auto set = std::make_unique<CommonEventSet>();
        std::vector<std::string> journal;
        set->RegisterMsg("MSG", Note(journal, "A"));
        {
            // This inner scope ends the local ownership: after it, the shared_ptr in the list is
            // what keeps the actor alive.
            auto tag = std::make_shared<std::string>("actor");
            // A weak pointer in a shared box, filled in once the actor exists. A strong pointer
            // would make the actor own itself, so it would never be freed and the test would prove
            // nothing.
            auto self = std::make_shared<std::weak_ptr<BaseCommonCallFun>>();
            auto actor =
                std::make_shared<CommonCShaperCallFun>([&set, &journal, &c, tag, self](const std::any&) {
                    journal.push_back(*tag);
                    // The temporary owner goes at the end of this statement.
                    c.act(set, self->lock());
                    // Reads the captured tag after the list may have dropped the actor. This works
                    // only if the fire itself holds on to the callback while it runs.
                    journal.push_back(*tag + " done");
                });
            *self = actor;
            set->RegisterMsg("MSG", actor);
        }
        set->FireMsg("MSG", {});
        EXPECT_EQ(journal, c.firstFire) << c.what;
        journal.clear();
        // The case that destroys the set leaves this pointer null, and its expected second journal
        // is empty.
        if (set) set->FireMsg("MSG", {});
        EXPECT_EQ(journal, c.secondFire) << c.what;
    }
}

// Guards against a stale lookup: after RemoveAll, a fire of the same name must neither run the old
// callback nor miss the new one.
TEST(MessageEventSet, ANameRegisteredAgainAfterRemoveAllIsFoundAfresh) {
    CommonEventSet set;
    std::vector<std::string> journal;
    set.RegisterMsg("MSG", Note(journal, "old"));
    set.RegisterMsg("OTHER", Note(journal, "other"));
    set.FireMsg("MSG", {});
    set.RemoveAll();
    set.FireMsg("MSG", {});
    set.RegisterMsg("MSG", Note(journal, "new"));
    set.FireMsg("MSG", {});
    set.FireMsg("OTHER", {});
    // Many names, so the map rehashes between the fires of one name.
    for (int i = 0; i < 200; ++i) set.RegisterMsg("N" + std::to_string(i), Note(journal, "n"));
    set.FireMsg("MSG", {});
    // "old" comes from the first fire and the two "new" from the fires before and after the 200
    // added names. "other" is absent because RemoveAll dropped it and nothing registered it again.
    EXPECT_EQ(journal, (std::vector<std::string>{"old", "new", "new"}));
}

}  // namespace
