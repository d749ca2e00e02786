#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace host {
class Component;
}

namespace FrameWork {

class TextureDownloader;

// The toolbox operations that reach the Lua host, the scene manager, the
// resource facade, the sound manager and the texture downloads, offered to
// the scripts under "Util" with the rest of the toolbox. They live with the
// application core, which sits above all of those. Main thread.
class UtilApp {
public:
    // ---- calls into Lua
    // Every result of module.func(args); nothing when no such function or VM.
    static std::optional<std::vector<luab::Value>> CallMethod(const std::string& module,
                                                              const std::string& func,
                                                              const std::vector<luab::Value>& args = {});
    // The first result; nil when the function is missing or returned nothing.
    static luab::Value CallLuaMethod(const std::string& module, const std::string& func,
                                     const std::vector<luab::Value>& args = {});
    // "uiManager.GetUIRoot"() when it answers the UI toolkit's root
    // component ("UIRoot"), else null.
    static std::shared_ptr<host::Component> GetUiRoot();

    // ---- memory and resource handles
    // A full Lua collection, the host's unloading of unused assets, then a
    // collection of the native heap (nothing to collect here).
    static void ClearMemory();
    // Every sound bank, then every content bundle (objects kept).
    static void UnloadResFileHandles();
    static void LoadResFileHandles();

    // ---- soft restart
    // The login scene's Reset when "Login" is registered; returns at once.
    static void ResetGame();

    // A picture download run by the resource facade's component.
    static std::shared_ptr<TextureDownloader> DownloadTexture(const std::string& url,
                                                              const std::string& savePath, luab::Ref func,
                                                              luab::Ref target);
};

}  // namespace FrameWork
