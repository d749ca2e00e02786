#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/lua/SourceLoader.h"
#include "script/ILuaBytesReader.h"

namespace FrameWork {

// The bridge's source loader for one VM: from its construction on every read
// (the base script, DoFile, require) is answered from the Lua bundles.
class LuaFileHelper : public luab::SourceLoader {
public:
    // Becomes the bridge's loader, in bundle mode, over a new bundle container.
    LuaFileHelper();
    // The same over another reader.
    explicit LuaFileHelper(std::unique_ptr<ILuaBytesReader> reader);
    ~LuaFileHelper() override;

    // "Main.lua" -> "main.lua.bytes", "Game.UI.Login.LoginView" ->
    // "game/ui/login/loginview.lua.bytes".
    static std::string ToAssetFileName(const std::string& fileName);

    std::optional<std::string> ReadZipFile(const std::string& fileName) override;
    // The container's Dispose, then its Init; true without a container.
    bool LoadLuaFiles();
    bool HasFile(const std::string& luafilename);
    // Stops being the bridge's loader, then disposes the container.
    void Dispose() override;

    std::unique_ptr<ILuaBytesReader> container;
};

}  // namespace FrameWork
