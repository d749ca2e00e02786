// Script functions on the host's notices of an object, run by real LuaJIT
// frame by frame: what each notice calls, in which order, how often, and
// what is left of it after the VM has closed.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "../script/LuaHostFixture.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Shader.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "LogLines.h"
#include "WindowFixture.h"
#include "support/HostDriver.h"
#include "ui/LuaComponent.h"
#include "ui/LuaComponentBindings.h"

namespace {

using FrameWork::LuaComponent;
using Lines = std::vector<std::string>;

// With the windows' recorder: Rec(...) appends a line to "Log".
constexpr const char* kNamed = R"(
-- f(t) logs its name and what it was called with.
function Named(name)
    return function(...)
        local n = select('#', ...)
        local first = (...)
        Rec(name, n, type(first) == 'table' and first.tag or tostring(first))
    end
end
)";

// Drives a component whose fields hold Lua functions through the host's notices and compares what
// the functions logged. A test normally prepares an inactive object, lets a script fill the fields
// through the global C, activates the object, pumps frames and takes the log after each step.
// Functions made by Named write a line with their name, the number of arguments and the first
// argument. The VM and the host have separate lifetimes, and some tests close the VM while the
// component still holds its functions.
class LuaComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<luab::State>();
        luab::RegisterHostBindings(*state);
        FrameWork::RegisterLuaComponentBindings(*state);
        FrameWork::RegisterLuaComponentTypes(driver.Host().Registry());
        // The functions made by Named call Rec when they run, so both chunks have to be loaded
        // before the first notice arrives.
        state->DoString(uitest::kRecorder);
        state->DoString(kNamed);
    }
    // Closes the VM while the object and the host still exist. Left to the members' destruction,
    // which runs in reverse order, the object reference would go first and the VM after it.
    void TearDown() override { state.reset(); }

    // An inactive object with the component, handed to the scripts as "C",
    // so its functions are in place before the creation notice.
    std::shared_ptr<LuaComponent> Prepared(const std::string& setup) {
        object = driver.Host().CreateObject("Holder");
        // The object is made inactive before the component is added. On an active object the
        // creation notice would come at once, before the setup script had put any function in
        // place.
        object->SetActive(false);
        auto component = object->AddComponent<LuaComponent>();
        // The script gets the component through a static method whose closure owns a shared
        // reference, so the component stays alive as long as the VM keeps that method.
        luab::Module(*state).StaticClass("Test").StaticMethod("Component", [component] { return component; });
        state->DoString("C = Test.Component()\n" + setup);
        return component;
    }
    // A quad in front of the cameras made by Camera(), so they render it.
    void MakeVisible() {
        // Two triangles, 0-1-2 and 0-2-3, form a square from -1 to 1 at z = 0. The renderer goes
        // on the same object as the script component, because the will-render notice is about the
        // object being drawn.
        auto mesh = std::make_shared<host::Mesh>("quad");
        mesh->SetVertices({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        object->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
        auto shader = std::make_shared<host::Shader>("Default", "", "Default", 2000, 100, 1,
                                                     std::vector<host::ShaderProperty>{});
        object->AddComponent<host::MeshRenderer>()->SetSharedMaterial(
            std::make_shared<host::Material>(shader, "quad"));
    }
    // An orthographic camera at z = -10, facing the quad at z = 0. Each one made adds a
    // will-render notice per frame.
    std::shared_ptr<host::Camera> Camera(const std::string& name) {
        auto camera = driver.Host().CreateObject(name)->AddComponent<host::Camera>();
        camera->transform().SetPosition({0, 0, -10});
        camera->orthographic = true;
        return camera;
    }
    // Taking the log also empties it, so an expectation covers only what happened since the
    // previous call.
    Lines TakeLog() {
        return uitest::SplitLines(
            state->DoString(std::string("return ") + uitest::kTakeLog).at(0).AsString());
    }

    // Declared first and therefore destroyed last, after the VM and the object reference that
    // depend on the host.
    testsupport::HostDriver driver{"lua-component"};
    std::unique_ptr<luab::State> state;
    host::ObjectPtr object;
};

TEST_F(LuaComponentTest, LuaCallPassesTheTargetOnlyWhenThereIsOne) {
    struct Case {
        const char* call;
        Lines log;
    };
    // The argument count separates "called with nothing" from "called with nil": without a target
    // the line is "f 0 nil", and passing nil along would give "f 1 nil". A missing function is
    // skipped without an error.
    const std::vector<Case> cases = {
        {"LuaComponent.LuaCall(nil, Named('f'))", {"f 0 nil"}},
        {"LuaComponent.LuaCall({tag = 't'}, nil)", {}},
        {"LuaComponent.LuaCall({tag = 't'}, Named('f'))", {"f 1 t"}},
        {"LuaComponent.LuaCall(nil, nil)", {}},
    };
    for (const auto& c : cases) {
        state->DoString(c.call);
        EXPECT_EQ(TakeLog(), c.log) << c.call;
    }
    // A script error reaches the script that called, as a Lua error.
    auto caught = state->DoString(
        "local ok, e = pcall(LuaComponent.LuaCall, nil, function() error('inside') end)"
        " return tostring(ok) .. ' ' .. tostring(e)");
    // pcall returns false and the message, and the message still carries the text raised inside
    // the called function.
    EXPECT_NE(caught.at(0).AsString().find("false"), std::string::npos);
    EXPECT_NE(caught.at(0).AsString().find("inside"), std::string::npos);
}

TEST_F(LuaComponentTest, EveryNoticeCallsItsFunctionWithTheTargetInTheHostsOrder) {
    auto component = Prepared(R"(
        C.target = {tag = 'T'}
        for _, name in ipairs({'AwakeFun', 'StartFun', 'UpdateFun', 'OnEnableFun', 'OnDisableFun',
                               'OnDestroyFun', 'LateUpdateFun', 'onWillRenderFun'}) do
            C[name] = Named(name)
        end
    )");
    MakeVisible();
    Camera("First");
    Camera("Second");
    EXPECT_EQ(TakeLog(), Lines{}) << "nothing before the object is active";
    // Activation delivers the creation and enable notices within the call itself; the start notice
    // waits for the first pumped frame.
    object->SetActive(true);
    EXPECT_EQ(TakeLog(), (Lines{"AwakeFun 1 T", "OnEnableFun 1 T"}));
    driver.PumpFrames(1);
    // Start before the first update, late update after every update, and
    // the will-render notice once for each of the two cameras.
    EXPECT_EQ(TakeLog(), (Lines{"StartFun 1 T", "UpdateFun 1 T", "LateUpdateFun 1 T", "onWillRenderFun 1 T",
                                "onWillRenderFun 1 T"}));
    driver.PumpFrames(1);
    EXPECT_EQ(TakeLog(),
              (Lines{"UpdateFun 1 T", "LateUpdateFun 1 T", "onWillRenderFun 1 T", "onWillRenderFun 1 T"}));
    component->SetEnabled(false);
    driver.PumpFrames(1);
    EXPECT_EQ(TakeLog(), Lines{"OnDisableFun 1 T"}) << "a disabled component hears no frame";
    component->SetEnabled(true);
    EXPECT_EQ(TakeLog(), Lines{"OnEnableFun 1 T"});
    // An enabled component is told of the disabling before the destruction, both within this call.
    // The frame pumped afterwards shows that nothing follows.
    driver.Host().DestroyImmediate(object.get());
    EXPECT_EQ(TakeLog(), (Lines{"OnDisableFun 1 T", "OnDestroyFun 1 T"}));
    driver.PumpFrames(1);
    EXPECT_EQ(TakeLog(), Lines{});
}

TEST_F(LuaComponentTest, WithoutATargetTheFunctionsAreCalledWithNothing) {
    Prepared("C.AwakeFun = Named('Awake'); C.UpdateFun = Named('Update')");
    object->SetActive(true);
    driver.PumpFrames(1);
    EXPECT_EQ(TakeLog(), (Lines{"Awake 0 nil", "Update 0 nil"}));
    // The fields read back as the scripts set them.
    EXPECT_EQ(state->DoString("return C.target == nil and C.StartFun == nil and type(C.UpdateFun)")
                  .at(0)
                  .AsString(),
              "function");
}

TEST_F(LuaComponentTest, AnUpdateFunctionSetWhileActiveFirstRunsOnTheNextFrame) {
    Prepared("");
    object->SetActive(true);
    driver.PumpFrames(2);
    state->DoString("C.UpdateFun = Named('Update')");
    EXPECT_EQ(TakeLog(), Lines{});
    driver.PumpFrames(1);
    EXPECT_EQ(TakeLog(), Lines{"Update 0 nil"});
    // Assigning nil takes the function out again, and the following frame passes without a call or
    // an error.
    state->DoString("C.UpdateFun = nil");
    driver.PumpFrames(1);
    EXPECT_EQ(TakeLog(), Lines{});
}

TEST_F(LuaComponentTest, AfterTheVmClosesItsFunctionsAreNotCalledAndAreForgotten) {
    // Created before the VM is closed so that it catches the lines written about the closed VM,
    // and kept to the end to count late ones.
    scripttest::BridgeLog bridge;
    auto component =
        Prepared("C.target = {}; C.UpdateFun = function() end; C.LateUpdateFun = function() end");
    object->SetActive(true);
    driver.PumpFrames(1);
    EXPECT_EQ(bridge.Count("closed VM"), 0u);
    // Closes the VM under a component that still holds two functions and a target. Three frames
    // bring six notices but only two lines, since a function is dropped at its first notice.
    state->Dispose();
    driver.PumpFrames(3);
    // One line for each function, at its first notice; then the component
    // holds nothing of the closed VM.
    EXPECT_EQ(bridge.Count("closed VM"), 2u);
    EXPECT_FALSE(component->UpdateFun.IsPresent());
    // A forgotten reference reads as generation 0. This holds for the target as well, although it
    // is a table and never called itself.
    EXPECT_EQ(component->UpdateFun.Generation(), 0u);
    EXPECT_EQ(component->LateUpdateFun.Generation(), 0u);
    EXPECT_EQ(component->target.Generation(), 0u);
    // Destroying the component after its references were dropped must not touch the closed VM
    // again, so the count stays at 2.
    driver.Host().DestroyImmediate(object.get());
    EXPECT_EQ(bridge.Count("closed VM"), 2u);
}

TEST_F(LuaComponentTest, ScriptErrorsInANoticeReachTheHostLogAndTheNextFrameStillCalls) {
    // The counter goes up before the error is raised, so n == 2 after two frames proves that the
    // first failure did not stop the second call.
    Prepared("n = 0; C.UpdateFun = function() n = n + 1; error('broken update') end");
    object->SetActive(true);
    driver.PumpFrames(2);
    EXPECT_TRUE(driver.LogContains("broken update"));
    EXPECT_EQ(state->DoString("return n").at(0).AsInteger(), 2);
}

}  // namespace
