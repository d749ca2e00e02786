/*
 * Switches between registered scenes, one switch at a time, and tells Lua and native listeners
 * about begin, progress and completion. A switch sets bOnLoad, asks the host for the scene and
 * goes on when the loaded handler reports the awaited name, or at once if that host scene is
 * already active. In single mode the old scenes are then unloaded; the new one joins _CurScene and
 * runs its load chain, whose callback clears bOnLoad. RegisterSceneChangeEvent has to come before
 * the first switch, because without the handler a host load counts as failed.
 */
#include "app/SceneManager.h"

#include <cmath>

#include "app/UtilApp.h"
#include "app/WaitForFrameCount.h"
#include "framework/CommonCShaperCallFun.h"
#include "framework/LMDebuger.h"
#include "framework/Util.h"
#include "platform/host/Host.h"
#include "platform/host/SceneLoadOperation.h"
#include "platform/lua/StackDelegate.h"
#include "script/LuaManager.h"
#include "ui/UIHelper.h"

namespace FrameWork {

namespace {

constexpr float kIndicatorTimeout = 15.0f;

// Native callbacks compare the way the scripts expect: two made from one Lua
// function are the same callback, and so are two made from one plain
// function. Other callables have no identity to compare.
template <class R, class... A>
bool SameCallback(const std::function<R(A...)>& a, const std::function<R(A...)>& b) {
    using Delegate = luab::LuaDelegate<R(A...)>;
    // target gives null unless the std::function holds exactly this type, so a lambda passed as a
    // listener matches neither test and RemoveLast does not find it.
    if (auto* da = a.template target<Delegate>())
        if (auto* db = b.template target<Delegate>()) return da->Function() == db->Function();
    if (auto* fa = a.template target<R (*)(A...)>())
        if (auto* fb = b.template target<R (*)(A...)>()) return *fa == *fb;
    return false;
}

// Removes one entry, the one added last: from A, B, A, removing A leaves A, B. A callback that is
// not in the list changes nothing.
template <class F>
void RemoveLast(std::vector<F>& list, const F& callback) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (SameCallback(*it, callback)) {
            // The base of a reverse iterator points one element behind it, so the step forward
            // comes first to reach the match itself.
            list.erase(std::next(it).base());
            return;
        }
    }
}

}  // namespace

SceneManager::SceneManager() : JournaledManager("SceneManager") {}

host::Routine SceneManager::Init() {
    // m_onLuaDispose also marks that the message is registered, so a second Init does not register
    // it again.
    if (auto* lua = LuaManager::Instance(); lua && !m_onLuaDispose) {
        std::weak_ptr<host::Component> self = weak_from_this();
        // Empties the three lists of Lua callbacks when their VM closes; the native lists stay.
        // The weak reference is checked first because the captured pointer is no longer valid once
        // the manager is gone.
        m_onLuaDispose = std::make_shared<CommonCShaperCallFun>([this, self](const std::any&) {
            if (self.expired()) return;
            mLoadCompleteLuaCallBacks.Clear();
            mProgressChangedLuaCallBacks.Clear();
            mLoadSceneBeginCallBacks.Clear();
        });
        lua->RegisterMsg(LuaManager::MSG_LuaDispos, m_onLuaDispose);
    }
    co_await JournaledManager::Init();
}

void SceneManager::OnDestroy() {
    // The ids belong to the host that gave them, so they are handed back only if it is still the
    // current one.
    if (m_host && m_host == host::Host::CurrentOrNull())
        for (int id : m_sceneLoadedHooks) m_host->RemoveSceneLoadedHandler(id);
    m_sceneLoadedHooks.clear();
    if (m_onLuaDispose)
        if (auto* lua = LuaManager::Instance()) lua->RemoveMsg(LuaManager::MSG_LuaDispos, m_onLuaDispose);
    m_onLuaDispose.reset();
}

std::shared_ptr<BaseScene> SceneManager::AddSceneInfo(std::shared_ptr<BaseScene> sence) {
    _Sence.push_back(sence);
    return sence;
}

// The first scene with the name wins; AddSceneInfo does not refuse a second one, but it is not
// found here.
std::shared_ptr<BaseScene> SceneManager::GetSceneInfo(const std::string& name) const {
    for (const auto& scene : _Sence)
        if (scene && scene->SceneName() == name) return scene;
    return nullptr;
}

void SceneManager::AddCurScene(std::shared_ptr<BaseScene> scene) {
    _CurScene.push_back(std::move(scene));
}

// ---------------------------------------------------------------- progress

float SceneManager::CombinedProgress(float sceneProgress, float resProgress) {
    // The weights add up to 1, so both inputs at 1 give 1. Were the scene weight 0.4, a scene at
    // 0.5 with resources at 0 would give 0.2.
    constexpr float resWeight = 1.0f - sceneProgressWeight;
    return sceneProgress * sceneProgressWeight + resProgress * resWeight;
}

void SceneManager::Broadcast() {
    const float value = GetProgress();
    mProgressChangedLuaCallBacks.CallAllWithParam(luab::Value(value));
    // The loop runs over a copy, because a listener may add or remove listeners and so invalidate
    // the iterators of the member list.
    const auto natives = SceneProgressChangedEvent;
    for (const auto& callback : natives)
        if (callback) callback(value);
    // Completion is announced from here, when the value comes within sceneProgressEps of 1, and
    // not by the end of the scene's load chain.
    if (std::fabs(value - 1.0f) < sceneProgressEps) BroadcastComplete();
}

void SceneManager::BroadcastComplete() {
    mLoadCompleteLuaCallBacks.CallAll();
    const auto natives = LoadSceneCompleteEvent;
    for (const auto& callback : natives)
        if (callback) callback();
}

void SceneManager::BroadcastBegin() {
    mLoadSceneBeginCallBacks.CallAll();
    const auto natives = LoadSceneBeginEvent;
    for (const auto& callback : natives)
        if (callback) callback();
}

void SceneManager::InUpdate(float time) {
    JournaledManager::InUpdate(time);
    if (!async) return;
    const float progress = async->Progress();
    // Compares with the last stored value, so small steps add up until they pass the threshold.
    // Were it 0.01, going from 0.5 to 0.506 would send nothing and 0.512 would then be sent.
    if (progress <= 1.0f && std::fabs(progress - mSceneProgress) > sceneProgressEps) {
        mSceneProgress = progress;
        Broadcast();
    }
}

void SceneManager::SetResProgress(float progress) {
    if (std::fabs(mResProgress - progress) >= sceneProgressEps) {
        mResProgress = progress;
        Broadcast();
    }
}

// Only the resource share goes back to 0; mSceneProgress keeps its value. The broadcast goes out
// even if nothing has changed.
void SceneManager::ResetSceneProgress() {
    mResProgress = 0;
    Broadcast();
}

// ---------------------------------------------------------------- listeners

void SceneManager::AddSceneProgressListener(luab::Ref func, luab::Ref table) {
    mProgressChangedLuaCallBacks.AddCallBack(LuaCallBack(std::move(func), std::move(table)));
}
void SceneManager::RemoveSceneProgressListener(luab::Ref func, luab::Ref table) {
    mProgressChangedLuaCallBacks.RemoveCallBack(LuaCallBack(std::move(func), std::move(table)));
}
void SceneManager::AddLoadSceneCompleteListener(luab::Ref func, luab::Ref table) {
    mLoadCompleteLuaCallBacks.AddCallBack(LuaCallBack(std::move(func), std::move(table)));
}
void SceneManager::RemoveLoadSceneCompleteListener(luab::Ref func, luab::Ref table) {
    mLoadCompleteLuaCallBacks.RemoveCallBack(LuaCallBack(std::move(func), std::move(table)));
}
void SceneManager::AddLoadSceneBeginListener(luab::Ref func, luab::Ref table) {
    mLoadSceneBeginCallBacks.AddCallBack(LuaCallBack(std::move(func), std::move(table)));
}
void SceneManager::RemoveLoadSceneBeginListener(luab::Ref func, luab::Ref table) {
    mLoadSceneBeginCallBacks.RemoveCallBack(LuaCallBack(std::move(func), std::move(table)));
}
void SceneManager::AddSceneProgressListener(LoadSceneProgressChanged callback) {
    SceneProgressChangedEvent.push_back(std::move(callback));
}
void SceneManager::RemoveSceneProgressListener(const LoadSceneProgressChanged& callback) {
    RemoveLast(SceneProgressChangedEvent, callback);
}
void SceneManager::AddLoadSceneCompleteListener(LoadSceneComplete callback) {
    LoadSceneCompleteEvent.push_back(std::move(callback));
}
void SceneManager::RemoveLoadSceneCompleteListener(const LoadSceneComplete& callback) {
    RemoveLast(LoadSceneCompleteEvent, callback);
}
void SceneManager::AddLoadSceneBeginListener(LoadSceneComplete callback) {
    LoadSceneBeginEvent.push_back(std::move(callback));
}
void SceneManager::RemoveLoadSceneBeginListener(const LoadSceneComplete& callback) {
    RemoveLast(LoadSceneBeginEvent, callback);
}

// ---------------------------------------------------------------- switching

void SceneManager::ShowLoading(bool show) {
    UIHelper::ShowHideCircleView(show, LoadingTag, true, nullptr, kIndicatorTimeout);
}

// Ends a switch that cannot go on and clears bOnLoad, so that the next request is accepted. Only
// the asynchronous path shows the indicator, so only there is it hidden.
void SceneManager::FailSwitch(const std::string& reason) {
    const std::string text = "Failed to switch to the scene '" + LoadSceneName + "': " + reason + ".";
    bOnLoad = false;
    m_awaitedScene.clear();
    if (loadmode == LoadMode::ASY) ShowLoading(false);
    LMDebuger::LogError(text, LoggeTag::FRAMEWORK);
    Util::LogFirebaseException(text);
}

void SceneManager::LoadSceneAsy(const std::string& sceneName, luab::Value args, host::LoadSceneMode mode) {
    if (CurSence && *CurSence == sceneName) return;
    auto scene = GetSceneInfo(sceneName);
    if (!scene) return;
    LoadSceneAsy(std::move(scene), std::move(args), mode);
}

void SceneManager::LoadSceneAsy(std::shared_ptr<BaseScene> scene, luab::Value agrs,
                                host::LoadSceneMode mode) {
    // A request made while a switch runs is dropped, not queued.
    if (bOnLoad || !scene) return;
    mResProgress = 0;
    Broadcast();
    BroadcastBegin();
    loadmode = LoadMode::ASY;
    StartRoutine(LoadSceneAsyCor(std::move(scene), std::move(agrs), mode), "LoadSceneAsyCor");
}

host::Routine SceneManager::LoadSceneAsyCor(std::shared_ptr<BaseScene> scene, luab::Value args,
                                            host::LoadSceneMode mode) {
    LoadSceneName = scene->SceneName();
    bOnLoad = true;
    ShowLoading(true);
    const std::string resScene = scene->ResScene();
    scene->args = std::move(args);
    auto& hostRef = host::Host::Current();
    if (hostRef.ActiveScene() && hostRef.ActiveScene()->Name() == resScene) {
        // No host load takes place, so the scene share is complete at once and the step the loaded
        // handler would take is called directly.
        mSceneProgress = 1;
        OnSceneLoadAsy(scene, mode);
        co_return;
    }
    // Set before the host is asked, so that the handler recognises the scene however early it
    // arrives.
    m_awaitedScene = resScene;
    m_awaitedArrived = false;
    auto operation = hostRef.LoadSceneAsync(resScene, mode);
    if (!operation) {
        FailSwitch("the host cannot load the scene '" + resScene + "'");
        co_return;
    }
    // Kept in a member so that InUpdate can read the progress while this coroutine waits.
    async = operation;
    co_await async;
    if (hostRef.GetSceneByName(resScene)) hostRef.SetActiveScene(resScene);
    // The load ended without bringing the scene in (it failed while being
    // built): nothing else would end this switch.
    if (bOnLoad && !m_awaitedArrived && m_awaitedScene == resScene)
        FailSwitch("the host scene '" + resScene + "' did not load");
}

// Each call adds one more handler; OnDestroy removes them from the host remembered here.
void SceneManager::RegisterSceneChangeEvent() {
    m_host = &host::Host::Current();
    // The hook outlives nothing: once the manager is gone it does nothing.
    std::weak_ptr<Component> self = weak_from_this();
    m_sceneLoadedHooks.push_back(
        m_host->AddSceneLoadedHandler([this, self](host::Scene& scene, host::LoadSceneMode mode) {
            auto alive = self.lock();
            if (alive && !alive->IsDestroyed()) OnEngineSceneLoad(scene, mode);
        }));
}

void SceneManager::OnEngineSceneLoad(host::Scene& scene, host::LoadSceneMode mode) {
    // Only the scene a running switch waits for moves the switch on; any
    // other load (a script's own, or one of another system) is not ours.
    if (!bOnLoad || scene.Name() != m_awaitedScene) return;
    auto info = GetSceneInfo(LoadSceneName);
    if (!info) {
        FailSwitch("it is not registered");
        return;
    }
    // Set-up may go on over frames with bOnLoad still true; this flag keeps the check after the
    // load from taking that for a failure.
    m_awaitedArrived = true;
    switch (loadmode) {
        case LoadMode::ASY:
            OnSceneLoadAsy(info, mode);
            break;
        case LoadMode::SYN:
            OnSceneLoad(info, mode);
            break;
        case LoadMode::NONE:
            break;
    }
}

void SceneManager::UnLoadScenes() {
    // The list is taken over before the first UnLoad, so a scene that changes _CurScene meanwhile
    // does not disturb the loop.
    const auto current = std::move(_CurScene);
    _CurScene.clear();
    auto* lua = LuaManager::Instance();
    for (const auto& scene : current) {
        if (!scene) continue;
        scene->UnLoad();
        if (lua) lua->OnSceneUnLoad(scene->SceneName());
    }
}

void SceneManager::OnSceneLoadAsy(const std::shared_ptr<BaseScene>& scene, host::LoadSceneMode mode) {
    ExecuteMsg(MSG_SCENEONLOAD, std::any(scene->SceneName()));
    // Has to come before the push_back, or the new scene would be unloaded with the old ones. In
    // additive mode the old scenes stay in the list.
    if (mode == host::LoadSceneMode::Single) UnLoadScenes();
    _CurScene.push_back(scene);
    StartRoutine(RunSceneChain(scene), "LoadOverAsy");
}

host::Routine SceneManager::RunSceneChain(std::shared_ptr<BaseScene> scene) {
    bool over = false;
    std::weak_ptr<Component> self = weak_from_this();
    // Writes to a local of this coroutine, so the scene must not call it after its chain has
    // ended. The members are touched only if the manager still exists.
    auto initOver = [this, self, &over] {
        over = true;
        if (self.expired()) return;
        bOnLoad = false;
        m_awaitedScene.clear();
        ShowLoading(false);
    };
    try {
        co_await scene->LoadOverAsy(initOver);
    } catch (...) {
        // A chain that fails before its end of set-up would leave every
        // later switch dropped; the error itself still reaches the host.
        if (!over) initOver();
        throw;
    }
}

// ---------------------------------------------------------------- synchronous

bool SceneManager::LoadScene(const std::string& sceneName, luab::Value args, host::LoadSceneMode mode) {
    if (bOnLoad) return false;
    auto scene = GetSceneInfo(sceneName);
    if (!scene) return false;
    return LoadScene(std::move(scene), std::move(args), mode);
}

bool SceneManager::LoadScene(std::shared_ptr<BaseScene> scene, luab::Value agrs, host::LoadSceneMode mode) {
    // Unlike the asynchronous path, this one sends no begin notice, shows no indicator and leaves
    // the progress values alone.
    if (bOnLoad || !scene) return false;
    bOnLoad = true;
    loadmode = LoadMode::SYN;
    LoadSceneName = scene->SceneName();
    scene->args = std::move(agrs);
    auto& hostRef = host::Host::Current();
    const std::string resScene = scene->ResScene();
    if (hostRef.ActiveScene() && hostRef.ActiveScene()->Name() == resScene) {
        OnSceneLoad(scene, mode);
        return true;
    }
    m_awaitedScene = resScene;
    m_awaitedArrived = false;
    if (!hostRef.LoadScene(resScene, mode)) {
        FailSwitch("the host cannot load the scene '" + resScene + "'");
        return false;
    }
    // The handler has to have run before the host's LoadScene returned; a switch still without its
    // scene here has failed.
    if (bOnLoad && !m_awaitedArrived && m_awaitedScene == resScene) {
        FailSwitch("the host scene '" + resScene + "' did not load");
        return false;
    }
    return true;
}

void SceneManager::OnSceneLoad(const std::shared_ptr<BaseScene>& scene, host::LoadSceneMode mode) {
    ExecuteMsg(MSG_SCENEONLOAD, std::any(scene->SceneName()));
    if (mode == host::LoadSceneMode::Single) UnLoadScenes();
    _CurScene.push_back(scene);
    bool over = false;
    auto initOver = [this, &over] {
        over = true;
        bOnLoad = false;
        m_awaitedScene.clear();
    };
    try {
        scene->LoadOver(initOver);
    } catch (...) {
        // If LoadOver throws before its callback, bOnLoad would stay true and later switches would
        // be refused.
        if (!over) initOver();
        throw;
    }
}

// ---------------------------------------------------------------- unload

bool SceneManager::UnLoadScene(const std::string& sceneName) {
    auto scene = GetSceneInfo(sceneName);
    if (!scene) return false;
    return UnLoadScene(std::move(scene));
}

// True means that the unloading was started, not that it has finished.
bool SceneManager::UnLoadScene(std::shared_ptr<BaseScene> scene) {
    if (!scene) return false;
    StartRoutine(UnLoadSceneCor(std::move(scene)), "UnLoadSceneCor");
    return true;
}

// The scene's own UnLoad and the notice to Lua come first, while the host scene is still there.
// std::erase takes out every equal entry, so a scene listed twice is gone completely.
host::Routine SceneManager::UnLoadSceneCor(std::shared_ptr<BaseScene> scene) {
    scene->UnLoad();
    if (auto* lua = LuaManager::Instance()) lua->OnSceneUnLoad(scene->SceneName());
    std::erase(_CurScene, scene);
    if (auto operation = host::Host::Current().UnloadSceneAsync(scene->ResScene())) co_await operation;
    UtilApp::ClearMemory();
    co_await WaitForFrameCount::Frames(1);
}

}  // namespace FrameWork
