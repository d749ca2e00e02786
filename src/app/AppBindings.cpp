/*
 * Exposes the scene manager, the scene classes and the Util toolbox to Lua by binding native
 * methods, fields and small adapter functions to script names. A script call arrives through the
 * binder, which fills in omitted trailing arguments where defaults are given, and then reaches
 * either the native method directly or an adapter. The adapters turn loose script values into what
 * the native side takes: an int into a load mode, six separate values into one list, a double into
 * a byte count. RegisterAppBindings is the entry point and runs the registration steps one after
 * another on the same Lua state. The static helpers hold no state of their own; the calls act on
 * the manager, the scenes or the toolbox.
 */
#include "app/AppBindings.h"

#include <memory>
#include <string>

#include "app/BaseScene.h"
#include "app/LuaScene.h"
#include "app/SceneManager.h"
#include "app/ToolboxBindings.h"
#include "app/UtilApp.h"
#include "framework/WaitForCompleta.h"
#include "framework/CommonLuaCallFun.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/Util.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "render/TextureDownloader.h"

namespace FrameWork {

namespace {

using luab::Ref;
using luab::Value;
using luab::WithDefaults;
using Lumara::LuaScene;

// Maps a script's integer to a load mode without casting it to the enum, so an unknown number
// cannot produce an invalid mode. Whatever is not the number of Additive loads as Single, negative
// and oversized values included.
host::LoadSceneMode ModeOf(int mode) {
    return mode == static_cast<int>(host::LoadSceneMode::Additive) ? host::LoadSceneMode::Additive
                                                                   : host::LoadSceneMode::Single;
}

using SM = SceneManager;
using ScriptListener = void(Ref, Ref);

// Each listener kind takes a script function with its table, or a native callback.
void BindSceneListeners(luab::ClassBinder<SM>& c) {
    using luab::Overload;
    // Each name is bound twice, once per listener kind, and Overload picks the member function by
    // its exact signature, since the bare member name would be ambiguous. The native Add forms
    // take the callback by value and the Remove forms by const reference, so a changed signature
    // in SceneManager has to be changed here too. The begin listeners share the LoadSceneComplete
    // callback type with the complete listeners.
    c.Method("AddSceneProgressListener", Overload<ScriptListener>(&SM::AddSceneProgressListener))
        .Method("AddSceneProgressListener",
                Overload<void(LoadSceneProgressChanged)>(&SM::AddSceneProgressListener))
        .Method("RemoveSceneProgressListener", Overload<ScriptListener>(&SM::RemoveSceneProgressListener))
        .Method("RemoveSceneProgressListener",
                Overload<void(const LoadSceneProgressChanged&)>(&SM::RemoveSceneProgressListener))
        .Method("AddLoadSceneCompleteListener", Overload<ScriptListener>(&SM::AddLoadSceneCompleteListener))
        .Method("AddLoadSceneCompleteListener",
                Overload<void(LoadSceneComplete)>(&SM::AddLoadSceneCompleteListener))
        .Method("RemoveLoadSceneCompleteListener",
                Overload<ScriptListener>(&SM::RemoveLoadSceneCompleteListener))
        .Method("RemoveLoadSceneCompleteListener",
                Overload<void(const LoadSceneComplete&)>(&SM::RemoveLoadSceneCompleteListener))
        .Method("AddLoadSceneBeginListener", Overload<ScriptListener>(&SM::AddLoadSceneBeginListener))
        .Method("AddLoadSceneBeginListener",
                Overload<void(LoadSceneComplete)>(&SM::AddLoadSceneBeginListener))
        .Method("RemoveLoadSceneBeginListener", Overload<ScriptListener>(&SM::RemoveLoadSceneBeginListener))
        .Method("RemoveLoadSceneBeginListener",
                Overload<void(const LoadSceneComplete&)>(&SM::RemoveLoadSceneBeginListener));
}

// The manager's named messages, bound on the manager's own class (bound on
// BaseManager they would show on every manager). A script's message value
// arrives unwrapped, as native callbacks expect it.
template <class M>
void BindManagerMessages(luab::ClassBinder<M>& c) {
    // ExecuteMsg goes through a lambda while its neighbours are bound directly, because its value
    // needs converting and may be left out. The lambda takes M rather than BaseManager, so the
    // call is made on the concrete manager type.
    c.Method("RegisterMsg", &BaseManager::RegisterMsg)
        .Method(
            "ExecuteMsg",
            [](M& m, const std::string& name, Value value) {
                // A script that gives only the name gets the default Value here, which takes the
                // same conversion as a given one.
                m.ExecuteMsg(name, CommonLuaCallFun::FromScriptValue(value));
            },
            WithDefaults(Value()))
        .Method("RemoveMsg", &BaseManager::RemoveMsg)
        .Method("HasMsg", &BaseManager::HasMsg)
        .Method("RemoveAll", &BaseManager::RemoveAll);
}

// Binds SceneManager with BaseManager as its base class. Loading and unloading by name, the
// current and last scene, the cameras and the event fields are all reached through this one class.
void RegisterSceneManager(luab::State& state) {
    // The binder is kept in a variable because the two helper functions at the end add more
    // methods to the same class.
    auto c = luab::Module(state, "FrameWork").Class<SM, BaseManager>("SceneManager");
    c.StaticProperty("Instance", &SM::Instance, &SM::SetInstance)
        .StaticProperty("MSG_SCENEONLOAD", [] { return std::string(SM::MSG_SCENEONLOAD); })
        .Method("RegisterSceneChangeEvent", &SM::RegisterSceneChangeEvent)
        .Method("SetResProgress", &SM::SetResProgress)
        .Method("AddSceneInfo", &SM::AddSceneInfo)
        .Method("ResetSceneProgress", &SM::ResetSceneProgress)
        .Method(
            "LoadScene",
            [](SM& m, const std::string& name, Value args, int mode) {
                // Only the scene name is required. With LoadScene("Main") the args are a default
                // Value and mode is 0, which still passes through ModeOf. The result of the load
                // goes back to the script, unlike in LoadSceneAsy below.
                return m.LoadScene(name, std::move(args), ModeOf(mode));
            },
            WithDefaults(Value(), 0))
        .Method(
            "LoadSceneAsy",
            [](SM& m, const std::string& name, Value args, int mode) {
                // Nothing is returned here, so a script follows the load through the listeners,
                // IsLoading or the progress property.
                m.LoadSceneAsy(name, std::move(args), ModeOf(mode));
            },
            WithDefaults(Value(), 0))
        .Method("UnLoadScene", luab::Overload<bool(const std::string&)>(&SM::UnLoadScene))
        .Method("IsLoading", &SM::IsLoading)
        .Method("UnLoadSceneCor",
                [](SM& m, std::shared_ptr<BaseScene> scene) {
                    // A null scene is refused before any routine is started, so the error is
                    // raised in the script's own call, with a message that names the cause.
                    if (!scene)
                        throw std::invalid_argument("Failed to unload a scene: no scene object given.");
                    // UnLoadSceneCor only produces the routine; handing it to StartRoutine is what
                    // makes the manager run it. The script gets no result and must not take the
                    // return of this call as the end of the unload.
                    m.StartRoutine(m.UnLoadSceneCor(std::move(scene)), "UnLoadSceneCor");
                })
        .Method("AddCurScene", &SM::AddCurScene)
        .Property("SceneProgressChangedEvent", &SM::SceneProgressChangedEvent)
        .Property("LoadSceneCompleteEvent", &SM::LoadSceneCompleteEvent)
        .Property("LoadSceneBeginEvent", &SM::LoadSceneBeginEvent)
        .Property("SenceCamera", &SM::SenceCamera)
        .Property("LastSceneCamera", &SM::LastSceneCamera)
        .Property("GetProgress", &SM::GetProgress)
        .Property("CurSence", &SM::CurSence)
        .Property("LastScene", &SM::LastScene);
    BindSceneListeners(c);
    BindManagerMessages(c);
}

// Binds the scene types scripts can create or receive. BaseScene comes before LuaScene, which
// names it as its base class.
void RegisterScenes(luab::State& state) {
    luab::Module(state, "FrameWork")
        .Class<BaseScene>("BaseScene")
        .Constructor(
            [](std::string name, std::string resScene, std::string preLoadGoPath) {
                // The two defaults cover the last two parameters, so BaseScene("Main") is enough
                // and leaves resScene and preLoadGoPath as empty strings. The object is made as a
                // shared_ptr, the form in which UnLoadSceneCor takes a scene.
                return std::make_shared<BaseScene>(std::move(name), std::move(resScene),
                                                   std::move(preLoadGoPath));
            },
            WithDefaults(std::string(), std::string()))
        .Method("SceneName", &BaseScene::SceneName)
        .Method("ResScene", &BaseScene::ResScene)
        .Method("InitScene", &BaseScene::InitScene)
        .Method("Complete", &BaseScene::Complete)
        .Property("_SceneName", &BaseScene::_SceneName)
        .Property("_ResSceneName", &BaseScene::_ResSceneName)
        .Property("args", &BaseScene::args)
        .Property("PreLoadHostObject", &BaseScene::PreLoadHostObject)
        .Property("strPreLoadGamePath", &BaseScene::strPreLoadGamePath);

    // A script creates this object without arguments and reaches its Complete member as a
    // property.
    luab::Module(state, "FrameWork")
        .Class<WaitForCompleta>("WaitForCompleta")
        .Constructor<>()
        .Property("Complete", &WaitForCompleta::Complete);

    // One lambda serves both the constructor and the static CreateInstance, so the two ways of
    // making a LuaScene cannot drift apart. Unlike for BaseScene, no defaults are given for its
    // five strings.
    const auto make = [](std::string name, std::string resScene, std::string preLoadGoPath,
                         std::string luaPath, std::string luaModuleName) {
        return LuaScene::CreateInstance(std::move(name), std::move(resScene), std::move(preLoadGoPath),
                                        std::move(luaPath), std::move(luaModuleName));
    };
    // InitScene and Complete are bound again with LuaScene's own member pointers, although the
    // base class already has both names.
    luab::Module(state, "Lumara")
        .Class<LuaScene, BaseScene>("LuaScene")
        .Constructor(make)
        .StaticMethod("CreateInstance", make)
        .Method("InitScene", &LuaScene::InitScene)
        .Method("Complete", &LuaScene::Complete);
}

// The scripts pass the arguments of CallMethod one by one; trailing nils are
// taken as arguments not given.
const auto kNoArgs = WithDefaults(Value(), Value(), Value(), Value(), Value(), Value());

// Builds the argument list by cutting nils from the end only. The values (a, nil, c, nil, nil,
// nil) become [a, nil, c], so c keeps its third position, and six nils become an empty list. A
// script therefore cannot pass a deliberate nil as its last argument.
std::vector<Value> ArgumentList(std::initializer_list<Value> given) {
    // The elements of an initializer_list are const, so they are copied into the vector, not
    // moved.
    std::vector<Value> args(given);
    while (!args.empty() && args.back().IsNil()) args.pop_back();
    return args;
}

// The six value parameters set the upper limit on what a script can pass on. Raising it means
// changing this function, CallLuaMethodFromScript and the number of defaults in kNoArgs together.
std::optional<std::vector<Value>> CallMethodFromScript(const std::string& module, const std::string& func,
                                                       Value a1, Value a2, Value a3, Value a4, Value a5,
                                                       Value a6) {
    return UtilApp::CallMethod(module, func, ArgumentList({a1, a2, a3, a4, a5, a6}));
}

// Differs from CallMethodFromScript in its result: a single Value instead of an optional list of
// values.
Value CallLuaMethodFromScript(const std::string& module, const std::string& func, Value a1, Value a2,
                              Value a3, Value a4, Value a5, Value a6) {
    return UtilApp::CallLuaMethod(module, func, ArgumentList({a1, a2, a3, a4, a5, a6}));
}

// Gathers functions from both Util and UtilApp under the one script name Util, so scripts do not
// see which class implements them. Lambdas stand in where a plain function pointer is not enough:
// to supply defaults, to treat an absent string as "" in the two Base64 calls, or to check a
// number. GetGameConfig reads the static at each call, so a config assigned later is the one
// scripts get.
void RegisterUtil(luab::State& state) {
    luab::Module(state, "FrameWork")
        .StaticClass("Util")
        .StaticProperty("DataPath", [] { return Util::DataPath(); })
        .StaticMethod("CallMethod", &CallMethodFromScript, kNoArgs)
        .StaticMethod("CallLuaMethod", &CallLuaMethodFromScript, kNoArgs)
        .StaticMethod("GetUiRoot", &UtilApp::GetUiRoot)
        .StaticMethod("ClearMemory", &UtilApp::ClearMemory)
        .StaticMethod("UnloadUnusedAssets", &Util::UnloadUnusedAssets)
        .StaticMethod("UnloadResFileHandles", &UtilApp::UnloadResFileHandles)
        .StaticMethod("LoadResFileHandles", &UtilApp::LoadResFileHandles)
        .StaticMethod("ResetGame", &UtilApp::ResetGame)
        .StaticMethod("LogFirebaseException", &Util::LogFirebaseException)
        .StaticMethod("ReportBug", &Util::ReportBug)
        .StaticMethod("ReportUMengError", &Util::ReportUMengError)
        .StaticMethod("Log", &Util::Log)
        .StaticMethod("LogWarning", &Util::LogWarning)
        .StaticMethod("LogError", &Util::LogError)
        .StaticMethod("PauseGame", &Util::PauseGame)
        .StaticMethod("DebugMode", &Util::DebugMode)
        .StaticMethod("GetGameConfig", [] { return GameConfig::_Config; })
        .StaticMethod("FileExists", &Util::FileExists)
        .StaticMethod("Is64BitPlatorm", &Util::Is64BitPlatorm)
        .StaticMethod("CanConnectToNetWork", &Util::CanConnectToNetWork)
        .StaticMethod("IsUseWifiConnectNetWork", &Util::IsUseWifiConnectNetWork)
        .StaticMethod("GetSystemMemoryMB", &Util::GetSystemMemoryMB)
        .StaticMethod("GetOperatingsSystemInfo", &Util::GetOperatingsSystemInfo)
        .StaticMethod("GetIP", &Util::GetIP)
        .StaticMethod("Vibrate", &Util::Vibrate)
        .StaticMethod("CopyContentToClipBoard", &Util::CopyContentToClipBoard)
        .StaticMethod(
            "FetchObb", [](Ref luafun, Ref target) { Util::FetchObb(std::move(luafun), std::move(target)); },
            WithDefaults(Ref()))
        .StaticMethod(
            "DownloadTexture",
            [](const std::string& url, const std::string& savePath, Ref func, Ref target) {
                // Only target has a default, so func has to be passed even when the script has no
                // table to go with it.
                return UtilApp::DownloadTexture(url, savePath, std::move(func), std::move(target));
            },
            WithDefaults(Ref()))
        .StaticMethod("GetTime", &Util::GetTime)
        .StaticMethod(
            "CaculateTimeSpend",
            [](const std::string& tag, bool bClear) { return Util::CaculateTimeSpend(tag, bClear); },
            WithDefaults(std::string(), false))
        .StaticMethod("CaputureCurrentTime", &Util::CaputureCurrentTime)
        .StaticMethod("DelTimeFromLastCaputureTime", &Util::DelTimeFromLastCaputureTime)
        .StaticMethod("md5", &Util::md5)
        .StaticMethod("md5file", &Util::md5file)
        .StaticMethod("md5Ex", &Util::md5Ex)
        .StaticMethod("ToBase64String",
                      [](std::optional<std::string> v) { return Util::ToBase64String(v.value_or("")); })
        .StaticMethod("UnBase64String",
                      [](std::optional<std::string> v) { return Util::UnBase64String(v.value_or("")); })
        .StaticMethod("Int", &Util::Int)
        .StaticMethod("Long", &Util::Long)
        .StaticMethod("Float", &Util::Float)
        .StaticMethod("Random", &Util::Random)
        .StaticMethod("Uid", &Util::Uid)
        .StaticMethod("IsNumeric", &Util::IsNumeric)
        .StaticMethod("IsInt", &Util::IsInt)
        .StaticMethod("IsUnsign", &Util::IsUnsign)
        .StaticMethod("IsPunctuation", &Util::IsPunctuation)
        .StaticMethod("CompareVersion", &Util::CompareVersion)
        .StaticMethod("FormatByteSize",
                      [](double size) {
                          // The number arrives as a double, and converting one outside the range
                          // of uint32_t is undefined, so the range is checked first. Writing the
                          // test as a negated "inside the range" also catches NaN, for which both
                          // comparisons are false. Thus 4294967295 passes, while 4294967296 and -1
                          // throw.
                          if (!(size >= 0 && size <= 4294967295.0))
                              throw std::out_of_range(
                                  "Failed to format a byte size: it is not an unsigned 32-bit count.");
                          // The cast drops a fraction, so 1023.9 is formatted as 1023.
                          return Util::FormatByteSize(static_cast<uint32_t>(size));
                      })
        .StaticMethod("isTel", &Util::isTel);
}

}  // namespace

// The first three steps are local to this source; RegisterToolboxBindings comes from its own
// header and works on the same state.
void RegisterAppBindings(luab::State& state) {
    RegisterSceneManager(state);
    RegisterScenes(state);
    RegisterUtil(state);
    RegisterToolboxBindings(state);
}

}  // namespace FrameWork
