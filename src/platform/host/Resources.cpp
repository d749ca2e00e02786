/*
 * Finds a resource by its path, in memory first and then in the folder, and builds an asset from
 * its bytes. Locate does the search for both Has and Load. Load also hands MakeAsset a callback
 * that leads back into Load, so an asset can pull in its siblings by the same rules.
 */
#include "platform/host/Resources.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/host/Host.h"
#include "platform/host/Recorder.h"

namespace host {

namespace {
// Refuses empty paths, a leading slash, backslashes, NUL bytes and any part that is exactly "..":
// "a/../b" fails, "a..b" passes.
bool SafeRelative(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // The bound includes size() so that a trailing slash yields one last empty part.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

// Built-in resources are looked up without their extension.
std::string StripExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "a.b/c" stays whole, "UI/x.png"
    // becomes "UI/x".
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path
                                                                                   : path.substr(0, dot);
}
}  // namespace

Resources::Resources(std::string folder, Recorder* recorder)
    : m_folder(std::move(folder)), m_recorder(recorder) {}

void Resources::Add(const std::string& fileName, std::string bytes) {
    m_memory[fileName] = std::move(bytes);
}

bool Resources::Locate(const std::string& path, AssetKind kind, std::string& entry,
                       std::string& bytes) const {
    if (!SafeRelative(path)) return false;
    // Accepts the full name or the name up to its last dot, so "UI/a.b.txt" answers to "UI/a.b"
    // but not to "UI/a".
    auto matches = [&](const std::string& file) {
        if (kind != AssetKind::Any && KindFromName(file) != kind) return false;
        if (file == path) return true;
        size_t dot = file.find_last_of('.');
        return dot != std::string::npos && file.compare(0, dot, path) == 0 && dot == path.size();
    };
    // The map is sorted by file name, so the first matching name wins when several differ only in
    // extension.
    for (const auto& [file, content] : m_memory)
        if (matches(file)) {
            entry = file;
            bytes = content;
            return true;
        }
    if (m_folder.empty()) return false;
    std::filesystem::path base = std::filesystem::path(m_folder) / path;
    std::error_code ec;
    std::filesystem::path dir = base.parent_path();
    if (!std::filesystem::is_directory(dir, ec)) return false;
    std::string stem = base.filename().string();
    // Directory order is unspecified, so which of several matching files wins is not fixed.
    for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
        if (!item.is_regular_file()) continue;
        std::string name = item.path().filename().string();
        // Puts the folder part back before comparing: for "UI/Login" the prefix is "UI/", and
        // "Login.txt" becomes "UI/Login.txt".
        std::string rel = path.substr(0, path.size() - stem.size()) + name;
        if (!matches(rel)) continue;
        std::ifstream in(item.path(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entry = rel;
        return true;
    }
    return false;
}

bool Resources::Has(const std::string& path, AssetKind kind) const {
    std::string entry, bytes;
    // Reads the content as well, but records no load.
    return Locate(path, kind, entry, bytes);
}

std::shared_ptr<Asset> Resources::Load(const std::string& path, AssetKind kind) {
    // Recorded before the search, so misses appear too.
    if (m_recorder) m_recorder->Add("resources.load", path, AssetKindName(kind));
    std::string entry, bytes;
    if (!Locate(path, kind, entry, bytes)) return nullptr;
    try {
        AssetLoader siblings = [this](const std::string& sibling, AssetKind siblingKind) {
            // The extension goes because the kind selects the file instead.
            return Load(StripExtension(sibling), siblingKind);
        };
        return MakeAsset(entry, bytes, siblings);
    } catch (const std::exception& e) {
        // A failed build is logged and looks like a missing resource to the caller.
        if (auto* h = Host::CurrentOrNull()) h->Log(LogType::Error, e.what());
        return nullptr;
    }
}

}  // namespace host
