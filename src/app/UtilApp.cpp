/*
 * Gathers application-wide helpers that forward to the script, sound, resource and scene managers.
 * The managers are looked up at each call, and a missing one usually turns the step into a no-op
 * or an empty result; starting a download without the resource manager throws instead.
 */
#include "app/UtilApp.h"

#include "app/LoginSence.h"
#include "app/SceneManager.h"
#include "content/ResManager.h"
#include "platform/host/Host.h"
#include "render/TextureDownloader.h"
#include "script/LuaManager.h"
#include "sound/SoundManager.h"

namespace FrameWork {

// Module "uiManager" and function "GetUIRoot" become the path "uiManager.GetUIRoot". An empty
// optional is returned when there is no Lua manager.
std::optional<std::vector<luab::Value>> UtilApp::CallMethod(const std::string& module,
                                                            const std::string& func,
                                                            const std::vector<luab::Value>& args) {
    auto* lua = LuaManager::Instance();
    if (!lua) return std::nullopt;
    return lua->CallFunction(module + "." + func, args);
}

luab::Value UtilApp::CallLuaMethod(const std::string& module, const std::string& func,
                                   const std::vector<luab::Value>& args) {
    auto results = CallMethod(module, func, args);
    // A call that could not be made and one that returned nothing both give an empty value;
    // callers who must tell them apart need CallMethod.
    if (!results || results->empty()) return {};
    return results->front();
}

std::shared_ptr<host::Component> UtilApp::GetUiRoot() {
    const luab::Value root = CallLuaMethod("uiManager", "GetUIRoot");
    if (!root.IsObject()) return nullptr;
    auto component = root.As<host::Component>();
    // The null test comes first because As may yield no component, and TypeName would then be
    // called through null.
    return component && component->TypeName() == "UIRoot" ? component : nullptr;
}

void UtilApp::ClearMemory() {
    // Scripts are collected first, so that assets held only by dead Lua objects can be released
    // before the host looks for unused ones.
    if (auto* lua = LuaManager::Instance()) lua->LuaFullGC();
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->UnloadUnusedAssets();
    // The native heap frees as it goes; there is no collector to run.
}

void UtilApp::UnloadResFileHandles() {
    if (auto* sound = SoundManager::Instance()) sound->UnLoadAllSoudBank();
    if (auto* res = ResManager::Instance()) res->UnLoadAllAssetBundle(false);
}

void UtilApp::LoadResFileHandles() {
    if (auto* sound = SoundManager::Instance()) sound->ReLoadAllBank();
}

void UtilApp::ResetGame() {
    auto* scenes = SceneManager::Instance();
    if (!scenes) return;
    auto login = std::dynamic_pointer_cast<Lumara::LoginSence>(
        scenes->GetSceneInfo(Lumara::LoginSence::LoginSenceName));
    // Null when the name is not registered or the object is of another type; the reset is then
    // skipped.
    if (login) login->Reset();
}

std::shared_ptr<TextureDownloader> UtilApp::DownloadTexture(const std::string& url,
                                                            const std::string& savePath, luab::Ref func,
                                                            luab::Ref target) {
    auto* res = ResManager::Instance();
    if (!res)
        throw std::logic_error("Failed to download '" + url + "': there is no resource manager to run it.");
    auto downloader = std::make_shared<TextureDownloader>(url, savePath, std::move(func), std::move(target));
    // The routine keeps the downloader alive until it has reported.
    res->StartRoutine(
        [](std::shared_ptr<TextureDownloader> job) -> host::Routine {
            // The job is a parameter and not a capture, because parameters are copied into the
            // coroutine frame, while captures would die with the temporary lambda.
            co_await job->DownloadAndSaveToLocal();
        }(downloader),
        "DownloadAndSaveToLocal");
    return downloader;
}

}  // namespace FrameWork
