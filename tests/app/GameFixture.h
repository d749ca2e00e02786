#pragma once
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/AppStart.h"
#include "app/LumaraApp.h"
#include "app/SceneManager.h"
#include "framework/CommonCShaperCallFun.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "script/LuaManager.h"
#include "ui/UIPanelBase.h"

namespace apptest {

// The whole system started from its first scene over packed game content,
// with the scripts of GameContent, and one timeline of what happened: the
// scripts' notes ("lua ..."), the login bar's values ("bar 0.50"), the VM's
// messages, the host requests that matter here, and a "|" for each frame.
class GameFixture : public AppFixture {
protected:
    void StartGame(const GameContent& content = GameContent()) {
        PackGame(content);
        Host().RegisterScene("Launch", FirstScene(nlohmann::json::object()));
        Host().RegisterScene("Model", {{"objects", {{{"name", "ModelRoot"}}}}});
        ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));
    }
    void StartAndLogIn(const GameContent& content = GameContent()) {
        StartGame(content);
        ASSERT_TRUE(Pump([this] { return App()->GameAppInit(); }, 200));
        WatchVM();
    }

    // Marks each frame in the host's journal, so the timeline shows them.
    bool Pump(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Host().Records().Add("frame", std::to_string(Host().Time().frameCount + 1));
            driver->PumpFrames(1);
        }
    }
    // The VM's own messages go to the journal too. Every VM also gets
    // "SpawnLoadingCircle", through which the scripts' window manager opens
    // its loading circle: a window made from the circle's template.
    void WatchVM() {
        auto* lua = FrameWork::LuaManager::Instance();
        ASSERT_NE(lua, nullptr);
        ProvideCircleWindow();
        auto provide = std::make_shared<FrameWork::CommonCShaperCallFun>(
            [this](const std::any&) { ProvideCircleWindow(); });
        lua->RegisterMsg(FrameWork::LuaManager::MSG_LuaInit, provide);
        m_watchers.push_back(provide);
        for (const char* message :
             {FrameWork::LuaManager::MSG_LuaInit, FrameWork::LuaManager::MSG_LuaDispos}) {
            auto cb = std::make_shared<FrameWork::CommonCShaperCallFun>(
                [message](const std::any&) { host::Host::Current().Records().Add("vm", message); });
            lua->RegisterMsg(message, cb);
            m_watchers.push_back(cb);
        }
    }

    std::vector<std::string> Timeline() {
        std::vector<std::string> out;
        for (const auto& r : Host().Records().All()) {
            if (r.kind == "frame") {
                out.push_back("|");
            } else if (r.kind == "log" && r.what == "Log" && r.detail.rfind("lua ", 0) == 0) {
                out.push_back(r.detail);
            } else if (r.kind == "login") {
                out.push_back("bar " + r.detail);
            } else if (r.kind == "vm") {
                out.push_back(r.what);
            } else if (r.kind == "manager" && r.what.size() > 6 &&
                       r.what.substr(r.what.size() - 6) == ".Reset") {
                out.push_back(r.what);
            } else if (r.kind == "localization") {
                out.push_back("localization");
            } else if (r.kind == "sdk") {
                out.push_back(r.what);
            } else if (r.kind == "assets.unloadUnused") {
                out.push_back("ClearMemory");
            } else if (r.kind == "ui" && r.what == "LoadingCircleView") {
                out.push_back("indicator " + r.detail);
            } else if (r.kind == "scene.loadAsync") {
                out.push_back("host load " + r.what);
            }
        }
        return out;
    }
    // The timeline from its entry `from` on.
    std::vector<std::string> TimelineAfter(size_t from) {
        auto all = Timeline();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                        all.end());
    }
    // The timeline without the frame marks.
    static std::vector<std::string> Events(const std::vector<std::string>& timeline) {
        std::vector<std::string> out;
        for (const auto& e : timeline)
            if (e != "|") out.push_back(e);
        return out;
    }
    // Frames between the first entry `a` and the first entry `b` after it;
    // -1 when either is missing.
    static int FramesBetween(const std::vector<std::string>& timeline, const std::string& a,
                             const std::string& b) {
        auto first = std::find(timeline.begin(), timeline.end(), a);
        if (first == timeline.end()) return -1;
        auto second = std::find(first, timeline.end(), b);
        if (second == timeline.end()) return -1;
        return static_cast<int>(std::count(first, second, std::string("|")));
    }
    static bool Has(const std::vector<std::string>& timeline, const std::string& entry) {
        return std::find(timeline.begin(), timeline.end(), entry) != timeline.end();
    }
    static size_t Count(const std::vector<std::string>& timeline, const std::string& entry) {
        return static_cast<size_t>(std::count(timeline.begin(), timeline.end(), entry));
    }

    FrameWork::SceneManager& Scenes() { return *FrameWork::SceneManager::Instance(); }
    luab::Value Eval(const std::string& expression) {
        return FrameWork::LuaManager::Instance()->GetState()->DoString("return " + expression).at(0);
    }
    void Run(const std::string& code) { FrameWork::LuaManager::Instance()->GetState()->DoString(code); }
    // Switches and waits until the switch is over.
    bool SwitchTo(const std::string& name, const luab::Value& args = {}, int maxFrames = 60) {
        Scenes().LoadSceneAsy(name, args);
        return Pump([this] { return !Scenes().IsLoading(); }, maxFrames);
    }

    std::vector<std::shared_ptr<FrameWork::BaseCommonCallFun>> m_watchers;

private:
    void ProvideCircleWindow() {
        auto* lua = FrameWork::LuaManager::Instance();
        if (!lua || !lua->GetState()) return;
        luab::Module(*lua->GetState()).Function("SpawnLoadingCircle", [this]() -> luab::Value {
            const nlohmann::json circle = {
                {"name", "LoadingCircleView"},
                {"active", false},
                {"components",
                 {{{"type", "UIPanelBase"},
                   {"Layer", static_cast<int>(FrameWork::UILayer::Layer::LoadingLayer)}},
                  {{"type", "UIPanel"}}}}};
            // Kept across scene loads, as under the game's persistent UI root.
            auto object = Host().InstantiateTree(circle, nullptr);
            Host().DontDestroyOnLoad(object.get());
            auto window = object->GetComponent<FrameWork::UIPanelBase>();
            return window ? luab::Value::Object(window) : luab::Value();
        });
    }
};

}  // namespace apptest
