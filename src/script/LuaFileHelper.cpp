/*
 * Turns script module names into asset file names and reads their bytes through the container.
 * LoadLuaFiles prepares the container for reading.
 */
#include "script/LuaFileHelper.h"

#include "script/LuaAssetBundleContainerNew.h"

namespace FrameWork {

namespace {
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}
}  // namespace

LuaFileHelper::LuaFileHelper() : LuaFileHelper(std::make_unique<LuaAssetBundleContainerNew>()) {}

LuaFileHelper::LuaFileHelper(std::unique_ptr<ILuaBytesReader> reader) : container(std::move(reader)) {
    SetBundleMode(true);
}

LuaFileHelper::~LuaFileHelper() = default;

std::string LuaFileHelper::ToAssetFileName(const std::string& fileName) {
    static const std::string kLua = ".lua";
    std::string name = fileName;
    // The suffix goes before the dots are replaced: "Game.Main.lua" becomes "game/main.lua.bytes",
    // where a kept suffix would give "game/main/lua.lua.bytes".
    if (name.size() >= kLua.size() && name.compare(name.size() - kLua.size(), kLua.size(), kLua) == 0)
        name.resize(name.size() - kLua.size());
    for (char& c : name)
        if (c == '.') c = '/';
    return Lower(std::move(name)) + ".lua.bytes";
}

std::optional<std::string> LuaFileHelper::ReadZipFile(const std::string& fileName) {
    if (!container) return std::nullopt;
    return container->GetFile(ToAssetFileName(fileName));
}

bool LuaFileHelper::LoadLuaFiles() {
    if (!container) return true;
    // Disposing first means a reload starts without the routes and bundles of the previous one.
    container->Dispose();
    return container->Init();
}

bool LuaFileHelper::HasFile(const std::string& luafilename) {
    if (!container) return true;
    // Only the case is changed here, so unlike ReadZipFile a dotted module name is not turned into
    // a path.
    return container->HasFile(Lower(luafilename));
}

void LuaFileHelper::Dispose() {
    luab::SourceLoader::Dispose();
    if (container) container->Dispose();
}

}  // namespace FrameWork
