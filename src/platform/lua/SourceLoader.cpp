/*
 * Finds and reads Lua source files by script name. ReadFile passes the name untouched to
 * ReadZipFile in bundle mode; otherwise FileNameOf turns it into a relative path that is tried
 * under each search path. The loader constructed last is the current one.
 */
#include "platform/lua/SourceLoader.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/lua/Log.h"

namespace luab {

namespace {
SourceLoader* g_current = nullptr;

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

SourceLoader::SourceLoader() {
    g_current = this;
}

SourceLoader::~SourceLoader() {
    // An older loader that goes away must not unseat a newer one that has replaced it.
    if (g_current == this) g_current = nullptr;
}

SourceLoader* SourceLoader::Current() {
    return g_current;
}

void SourceLoader::Dispose() {
    if (g_current == this) g_current = nullptr;
    m_searchPaths.clear();
    m_disposed = true;
}

void SourceLoader::AddSearchPath(const std::string& folder) {
    for (const auto& known : m_searchPaths)
        if (known == folder) return;
    m_searchPaths.push_back(folder);
}

std::optional<std::string> SourceLoader::ReadZipFile(const std::string&) {
    return std::nullopt;
}

std::string SourceLoader::FileNameOf(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos || name.front() == '/' || name.front() == '.')
        return {};
    // The suffix goes before dots become slashes; otherwise "Main.lua" would turn into
    // "Main/lua.lua". "Game.UI.lua" gives "Game/UI.lua".
    std::string stem = EndsWith(name, ".lua") ? name.substr(0, name.size() - 4) : name;
    for (char& c : stem)
        if (c == '.') c = '/';
    // Script names never leave the source folders.
    std::filesystem::path path(stem);
    // A trailing dot or slash, as in "Game.", leaves an empty last part and is refused here.
    for (const auto& part : path)
        if (part == ".." || part == "." || part.empty()) return {};
    return stem + ".lua";
}

std::optional<std::string> SourceLoader::ReadFile(const std::string& fileName) {
    if (m_bundleMode) return ReadZipFile(fileName);
    const std::string relative = FileNameOf(fileName);
    if (relative.empty()) {
        Log().warn("Failed to read '{}': the name leaves the source folders.", fileName);
        return std::nullopt;
    }
    // Folders are tried in the order they were added and the first file that opens wins. The
    // error_code form keeps a failed lookup from throwing, and an empty file answers an empty
    // string, not nothing.
    for (const auto& folder : m_searchPaths) {
        std::filesystem::path full = std::filesystem::path(folder) / relative;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(full, ec)) continue;
        std::ifstream in(full, std::ios::binary);
        if (!in) continue;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return std::nullopt;
}

}  // namespace luab
