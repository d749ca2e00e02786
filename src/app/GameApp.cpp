/*
 * Starts the framework, drives its managers each frame and shuts them down. InitApp hooks the host
 * log and starts a routine that sets up configuration and paths, then the catalogue, then the
 * manager components, and last the scenes. Managers live on this object and in one ordered list,
 * which set-up, updates and resets walk forwards and Exit walks backwards. Host notices such as
 * pause and quit are passed on to the Lua app or to Exit.
 */
#include "app/GameApp.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/SceneManager.h"
#include "app/UtilApp.h"
#include "content/AssetBundleRouting.h"
#include "content/LocalDataManager.h"
#include "content/ResManager.h"
#include "framework/EventMsgCenter.h"
#include "framework/ExceptionText.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/MemoryCollection.h"
#include "framework/PathTool.h"
#include "framework/ThreadManager.h"
#include "framework/TimeSnapShot.h"
#include "framework/TimerManager.h"
#include "framework/TypeNames.h"
#include "framework/Util.h"
#include "net/NetManager.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"
#include "platform/lua/Settings.h"
#include "render/DeviceManager.h"
#include "script/LuaManager.h"
#include "services/PushNotification.h"
#include "sound/SoundManager.h"
#include "ui/Localization.h"
#include "ui/UICameraManager.h"
#include "ui/UIToolkitHooks.h"
#include "update/DownloadHost.h"
#include "update/PathWebRequestCenter.h"

namespace FrameWork {

namespace {

// Makes a manager component, publishes it as its class's instance.
template <class T>
std::shared_ptr<T> CreateManager(host::SceneObject& object) {
    // The instance is published before any manager's Init runs, so an Init can already reach the
    // other managers through their Instance.
    auto manager = object.AddComponent<T>();
    T::SetInstance(manager.get());
    return manager;
}

std::string ManagerName(const IBaseManager& manager) {
    return TypeNames::Short(typeid(manager));
}

}  // namespace

GameApp::GameApp() {
    m_InstanceApp = this;
}

GameApp::~GameApp() {
    // If a newer GameApp has taken the slot, destroying this one must leave that pointer alone.
    if (m_InstanceApp == this) m_InstanceApp = nullptr;
}

void GameApp::OnDestroy() {
    // Zero stands for no handler, so a second call removes nothing.
    if (m_logHook != 0) {
        host::Host::Current().RemoveLogHandler(m_logHook);
        m_logHook = 0;
    }
}

void GameApp::InitApp(std::shared_ptr<LuaApp> luaApp) {
    // The handler holds a raw `this`; the weak pointer lets it see that the component is gone
    // before touching it, without keeping the component alive.
    std::weak_ptr<Component> self = weak_from_this();
    m_logHook = host::Host::Current().AddLogHandler(
        [this, self](const std::string& text, const std::string& stack, host::LogType type) {
            if (!self.expired()) OnLogMessage(text, stack, type);
        });
    InitGameFrameWork(std::move(luaApp));
}

void GameApp::InitGameFrameWork(std::shared_ptr<LuaApp> luapp) {
    StartRoutine(AsyInitGameFrameWork(std::move(luapp)), "AsyInitGameFrameWork");
}

void GameApp::OnLogMessage(const std::string& text, const std::string& stack, host::LogType type) {
    // Only errors and exceptions are reported; plain logs and warnings stop here.
    if (type != host::LogType::Error && type != host::LogType::Exception) return;
    try {
        Util::ReportUMengError(text + "\n" + stack);
    } catch (...) {
        LMDebuger::LogErrorFormat("report error with exception: {0}", CurrentExceptionText());
    }
}

void GameApp::OnProcessFrameWorkInternal(float delta) {
    // Adds up steps and stops at 0.5. From 0, steps of 0.05, 0.1 and 0.1 give 0.25 plus whatever
    // the catalogue added, and the closing step of 1.0 then brings it to 0.5.
    m_fProcessValue = std::min(m_fProcessValue + delta, 0.5f);
    if (AppDelegate) AppDelegate->OnFrameWorkInitProcess(m_fProcessValue);
}

void GameApp::OnInitMsg(const InitMsg& /*msg*/) {}

host::Routine GameApp::AsyInitGameFrameWork(std::shared_ptr<LuaApp> luaApp) {
    TimeSnapShot::SnapShot("AsyInitGameFrameWork");
    auto& hostRef = host::Host::Current();

    OnProcessFrameWorkInternal(0);
    OnBeginInitFrameWork();
    if (AppDelegate) co_await AppDelegate->OnBeginFrameWorkInit();

    luab::Settings::SetDebugLogging(false);
    // The managers are components of this object, so it has to outlive the scene loads that
    // follow.
    hostRef.DontDestroyOnLoad(Object());
    FrameWorkConfig* config = GameConfig::Config();
    if (!config) throw std::logic_error("Failed to start the framework: no configuration is installed.");
    config->DebugMode = false;
    config->HotUpdate = true;
    config->NonProfessional = false;
    // Must come before the first-install step, which creates the folders that PathTool names.
    PathTool::InitPathTool(*config);
    m_luaAPP = std::move(luaApp);

    // The key is stored only once the catalogue start has gone through:
    // stored earlier, a start that dies part-way would leave the next start
    // believing the first-install handling of this version had been done.
    auto& prefs = hostRef.Prefs();
    const std::string packVersion = config->PackVersion;
    // A stored "1.2" against a pack version "1.3" counts as a first install, so this also runs
    // after an update, not just on a new device.
    const bool firstInstall = prefs.GetString(GameAppKey, "") != packVersion;
    if (firstInstall) OnFirstInstall(*config);
    OnProcessFrameWorkInternal(0.05f);
    // Named before the co_await: g++ 12 destroys a closure built inside a
    // co_await operand once too often (harmless with `this` alone, but kept
    // out of the pattern so a later capture cannot turn into a double release).
    std::function<void(float)> onCatalogueProgress = [this](float delta) {
        OnProcessFrameWorkInternal(delta);
    };
    co_await AsyInitCatalogue(std::move(onCatalogueProgress));
    if (firstInstall) {
        prefs.SetString(GameAppKey, packVersion);
        if (!prefs.Save())
            LMDebuger::LogWarning("Failed to save 'GameAPPKey': the preferences file could not be written.",
                                  LoggeTag::FRAMEWORK);
    }

    co_await AsyInitModule();

    OnProcessFrameWorkInternal(0.1f);
    ConfigScene();
    co_await host::WaitNextFrame{};

    OnProcessFrameWorkInternal(0.1f);
    InitMsg initMsg;
    initMsg.isFinishStep = true;
    OnInitMsg(initMsg);
    OnProcessFrameWorkInternal(1.0f);
    OnAfterInitFrameWork();
    if (AppDelegate) co_await AppDelegate->OnFinishFrameWorkInit();
    // Set only after the delegate's finishing routine has ended, so the flag means the whole
    // start-up went through.
    m_gameAppInit = true;
    TimeSnapShot::End();
}

host::Routine GameApp::AsyInitModule() {
    host::SceneObject& object = *Object();
    CreateManager<DeviceManager>(object);
    auto res = CreateManager<ResManager>(object);
    auto localData = CreateManager<LocalDataManager>(object);
    auto lua = CreateManager<LuaManager>(object);
    // Hooked before AsyInitManagers runs the Lua manager's Init.
    UIToolkitHooks::HookLuaDispose(*lua);
    auto net = CreateManager<NetManager>(object);
    auto sound = CreateManager<SoundManager>(object);
    auto thread = CreateManager<ThreadManager>(object);
    auto scene = CreateManager<SceneManager>(object);
    auto timer = CreateManager<TimerManager>(object);
    auto uiCamera = CreateManager<UICameraManager>(object);
    auto memory = CreateManager<MemoryCollection>(object);
    memory->SetClearMemory(&UtilApp::ClearMemory);
    auto download = CreateManager<DownloadHost>(object);
    auto webRequest = CreateManager<PathWebRequestCenter>(object);

    // The device manager is left out: its set-up comes from OnAfterInitFrameWork.
    const std::vector<std::shared_ptr<IBaseManager>> registered{
        res, localData, lua, net, sound, thread, scene, uiCamera, timer, memory, download, webRequest};
    // The order of this list, not the order of creation above, decides the order of Init, InUpdate
    // and Reset: the UI camera manager is created after the timer manager but runs before it.
    for (const auto& manager : registered) AddManager(manager);
    co_await AsyInitManagers();
}

host::Routine GameApp::AsyInitManagers() {
    // A snapshot: a quit during the start-up empties the list under us.
    const std::vector<std::shared_ptr<IBaseManager>> managers = _managers;
    // One at a time: each Init ends before the next begins, so a manager can rely on those ahead
    // of it in the list. An exception ends the start-up here.
    for (const auto& manager : managers)
        if (manager) co_await manager->Init();
}

host::Routine GameApp::AsyInitCatalogue(std::function<void(float)> onProcess) {
    co_await AssetBundleRouting::Instance().AsyInit(std::move(onProcess));
}

void GameApp::OnFirstInstall(FrameWorkConfig& /*config*/) {
    std::error_code ec;
    // With an error code the call does not throw, and a folder that already exists is no error. A
    // failure is only logged, and the install flags are set all the same.
    std::filesystem::create_directories(PathTool::PlatformDownLoadPath, ec);
    if (ec)
        LMDebuger::LogWarning(
            "Failed to create '" + PathTool::PlatformDownLoadPath + "': " + ec.message() + ".",
            LoggeTag::FRAMEWORK);
    const std::string temp = PathTool::TempDownLoadPath();
    std::filesystem::create_directories(temp, ec);
    if (ec)
        LMDebuger::LogWarning("Failed to create '" + temp + "': " + ec.message() + ".", LoggeTag::FRAMEWORK);
    auto& routing = AssetBundleRouting::Instance();
    // Set on the shared routing object before AsyInitCatalogue starts it.
    routing.FirstInstall = true;
    routing.OverrideInstall = true;
}

void GameApp::InitLuaVM() {
    // The Lua app is stored part-way through the start-up; until then this and the other
    // forwarding calls do nothing.
    if (m_luaAPP) m_luaAPP->InitLuaVM();
}

host::Routine GameApp::AsyInitLuaVM(std::function<void(float)> progress) {
    if (m_luaAPP) co_await m_luaAPP->AsyInitLuaVM(std::move(progress));
}

void GameApp::ResetLuaVM() {
    if (m_luaAPP) m_luaAPP->ReStartLuaVM();
}

void GameApp::ResetLuaModule() {
    if (m_luaAPP) m_luaAPP->OnResetLuaModule();
}

void GameApp::AddManager(std::shared_ptr<IBaseManager> mgr) {
    // Managers added here after AsyInitManagers took its snapshot get updates, but no Init from
    // it.
    _managers.push_back(std::move(mgr));
}

void GameApp::ReportManagerFailure(const std::shared_ptr<IBaseManager>& mgr, const char* call,
                                   const std::string& what) {
    // As an exception on the host log, so the log hook reports it the way it
    // would report one that reached the host.
    host::Host::Current().Log(host::LogType::Exception, std::string("Failed to run ") + call + " of '" +
                                                            ManagerName(*mgr) + "': " + what + ".");
}

void GameApp::InUpdate(float time) {
    // Events are handled before any manager updates, so managers see their effects in the same
    // frame.
    EventMsgCenter::Instance().Update();
    // One failing manager must not stall the ones after it; the count is read
    // afresh so that registrations made during the loop take part.
    for (size_t i = 0; i < _managers.size(); ++i) {
        // A copy, because an update may add managers and move the list's storage, or reach Exit
        // and empty the list; the running manager stays alive either way.
        std::shared_ptr<IBaseManager> manager = _managers[i];
        if (!manager) continue;
        try {
            manager->InUpdate(time);
        } catch (...) {
            ReportManagerFailure(manager, "InUpdate", CurrentExceptionText());
        }
    }
}

void GameApp::Exit() {
    host::Host::Current().Log(host::LogType::Log, "Application:OnExit");
    // Told first, while the Lua manager and the others have not yet exited.
    if (m_luaAPP) m_luaAPP->OnExit();
    // Taken out first, so that an Exit reached again from a manager's own Exit
    // finds the list empty.
    std::vector<std::shared_ptr<IBaseManager>> managers;
    managers.swap(_managers);
    // Last registered, first out: the web request centre exits first and the resource manager
    // last, so a manager can still use those registered before it. A failure is reported and the
    // rest still exit.
    for (auto it = managers.rbegin(); it != managers.rend(); ++it) {
        if (!*it) continue;
        try {
            (*it)->Exit();
        } catch (...) {
            ReportManagerFailure(*it, "Exit", CurrentExceptionText());
        }
    }
}

void GameApp::Reset() {
    // Routing is reset before the managers, and the localization is reloaded only after all of
    // them.
    AssetBundleRouting::Instance().Reset();
    for (size_t i = 0; i < _managers.size(); ++i) {
        std::shared_ptr<IBaseManager> manager = _managers[i];
        if (manager) manager->Reset();
    }
    Localization::Reload();
}

void GameApp::OnFront() {
    // Notifications are cleared on return to the front even when there is no Lua app yet.
    PushNotification::Instance().CleanAll();
    if (m_luaAPP) m_luaAPP->OnFront();
}

void GameApp::OnBack() {
    if (m_luaAPP) m_luaAPP->OnBack();
}

void GameApp::OnProductItemDone() {
    if (m_luaAPP) m_luaAPP->OnProductItemDone();
}

void GameApp::OnUpdate() {
    InUpdate(static_cast<float>(host::Host::Current().Time().deltaTime));
}

void GameApp::OnPause(bool paused) {
    // A pause counts as going to the back and a resume as coming to the front.
    if (paused)
        OnBack();
    else
        OnFront();
}

void GameApp::OnQuit() {
    Exit();
}

}  // namespace FrameWork
