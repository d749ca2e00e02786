#include "platform/host/AssetBundle.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/host/Host.h"

namespace host {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void LogError(const std::string& text) {
    if (auto* h = Host::CurrentOrNull()) h->Log(LogType::Error, text);
}

void RecordCall(const std::string& kind, const std::string& what, const std::string& detail) {
    if (auto* h = Host::CurrentOrNull()) h->Records().Add(kind, what, detail);
}

// Largest entry we inflate: deflate cannot expand beyond ~1032:1, so a claim
// far above that is a damaged or hostile archive, not an asset.
constexpr zip_uint64_t kMaxEntryBytes = 1ull << 30;

}  // namespace

AssetBundle::AssetBundle(std::string path, zip_t* archive, std::string memory)
    : m_path(std::move(path)), m_name(FileNameOf(m_path)), m_archive(archive), m_memory(std::move(memory)) {}

AssetBundle::~AssetBundle() {
    if (m_archive) zip_discard(m_archive);
}

bool AssetBundle::Index() {
    zip_int64_t count = zip_get_num_entries(m_archive, 0);
    if (count < 0) return false;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) continue;
        std::string entry(raw);
        if (entry.empty() || entry.back() == '/') continue;  // folders
        m_entries[entry] = i;
        std::string full = Lower(entry);
        std::string file = Lower(FileNameOf(entry));
        std::string stem = Lower(AssetStem(entry));
        // The first entry to claim a short name keeps it; the full path always wins.
        m_lookup[full] = entry;
        m_lookup.emplace(file, entry);
        m_lookup.emplace(stem, entry);
        size_t dot = full.find_last_of('.');
        if (dot != std::string::npos && dot > full.find_last_of('/') + 1)
            m_lookup.emplace(full.substr(0, dot), entry);
    }
    return true;
}

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        LogError("Failed to load bundle '" + path + "': the file does not exist.");
        return nullptr;
    }
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        LogError("Failed to load bundle '" + path + "': " + zip_error_strerror(&ze) + ".");
        zip_error_fini(&ze);
        return nullptr;
    }
    std::shared_ptr<AssetBundle> bundle(new AssetBundle(path, archive, {}));
    if (!bundle->Index()) {
        LogError("Failed to load bundle '" + path + "': the archive directory is unreadable.");
        return nullptr;
    }
    if (auto* h = Host::CurrentOrNull()) h->TrackBundle(bundle);
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    RecordCall("bundle.load", path, "sync");
    return Open(path);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes, const std::string& name) {
    RecordCall("bundle.load", name, "memory");
    auto bundle = std::shared_ptr<AssetBundle>(new AssetBundle(name, nullptr, std::move(bytes)));
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = zip_source_buffer_create(bundle->m_memory.data(), bundle->m_memory.size(), 0, &ze);
    if (!source) {
        zip_error_fini(&ze);
        LogError("Failed to load bundle '" + name + "': out of memory.");
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &ze);
    if (!archive) {
        LogError("Failed to load bundle '" + name + "': " + zip_error_strerror(&ze) + ".");
        zip_source_free(source);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    bundle->m_archive = archive;
    if (!bundle->Index()) {
        LogError("Failed to load bundle '" + name + "': the archive directory is unreadable.");
        return nullptr;
    }
    return bundle;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    RecordCall("bundle.load", path, "async");
    auto request = std::make_shared<AssetBundleCreateRequest>(path);
    if (auto* h = Host::CurrentOrNull()) h->AddPending(request);
    return request;
}

bool AssetBundleCreateRequest::Advance() {
    // The file is opened on the frame after the request, never inside it.
    assetBundle = AssetBundle::Open(m_path);
    return true;
}

const std::string* AssetBundle::Resolve(const std::string& name) const {
    auto it = m_lookup.find(Lower(name));
    return it == m_lookup.end() ? nullptr : &it->second;
}

bool AssetBundle::Contains(const std::string& name) const {
    return !m_unloaded && Resolve(name) != nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (const auto& [entry, index] : m_entries) out.push_back(entry);
    return out;
}

bool AssetBundle::ReadEntry(const std::string& name, std::string& out) {
    if (m_unloaded || !m_archive) return false;
    const std::string* entry = Resolve(name);
    if (!entry) return false;
    zip_uint64_t index = static_cast<zip_uint64_t>(m_entries.at(*entry));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    if (st.size > kMaxEntryBytes) return false;
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size > 0 && st.size / 1100 > st.comp_size + 1024)
        return false;
    zip_file_t* file = zip_fopen_index(m_archive, index, 0);
    if (!file) return false;
    std::string bytes;
    bytes.resize(static_cast<size_t>(st.size));
    zip_int64_t total = 0;
    while (static_cast<zip_uint64_t>(total) < st.size) {
        zip_int64_t n = zip_fread(file, bytes.data() + total, st.size - static_cast<zip_uint64_t>(total));
        if (n <= 0) break;
        total += n;
    }
    bool closed = zip_fclose(file) == 0;
    bool ok = static_cast<zip_uint64_t>(total) == st.size && closed;
    if (!ok) return false;
    out = std::move(bytes);
    return true;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(const std::string& name, AssetKind kind) {
    RecordCall("asset.load", m_path, name + ":" + AssetKindName(kind));
    if (m_unloaded) {
        LogError("Failed to load asset '" + name + "' from '" + m_path + "': the bundle is unloaded.");
        return nullptr;
    }
    const std::string* entry = Resolve(name);
    // A typed lookup only matches an asset of that kind; try the other
    // entries sharing the name before giving up.
    if (entry && kind != AssetKind::Any && KindFromName(*entry) != kind) {
        entry = nullptr;
        std::string want = Lower(name);
        for (const auto& [path, index] : m_entries) {
            std::string lp = Lower(path);
            if ((lp == want || Lower(AssetStem(path)) == want || Lower(FileNameOf(path)) == want) &&
                KindFromName(path) == kind) {
                entry = &path;
                break;
            }
        }
    }
    if (!entry) return nullptr;
    auto cached = m_loaded.find(*entry);
    if (cached != m_loaded.end() && !cached->second->IsDestroyed()) return cached->second;
    std::string bytes;
    if (!ReadEntry(*entry, bytes)) {
        LogError("Failed to load asset '" + name + "' from '" + m_path + "': the entry is unreadable.");
        return nullptr;
    }
    try {
        std::string entryPath = *entry;
        AssetLoader siblings = [this](const std::string& path, AssetKind siblingKind) {
            return LoadAsset(path, siblingKind);
        };
        auto asset = MakeAsset(entryPath, bytes, siblings);
        asset->bundle = m_name;
        m_loaded[entryPath] = asset;
        return asset;
    } catch (const std::exception& e) {
        LogError(e.what());
        return nullptr;
    }
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& name, AssetKind kind) {
    RecordCall("asset.loadAsync", m_path, name + ":" + AssetKindName(kind));
    auto request = std::make_shared<AssetBundleRequest>(shared_from_this(), name, kind);
    if (auto* h = Host::CurrentOrNull()) h->AddPending(request);
    return request;
}

bool AssetBundleRequest::Advance() {
    asset = m_bundle->LoadAsset(m_name, m_kind);
    return true;
}

std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets(AssetKind kind) {
    std::vector<std::shared_ptr<Asset>> out;
    for (const auto& [entry, index] : m_entries) {
        if (kind != AssetKind::Any && KindFromName(entry) != kind) continue;
        if (auto a = LoadAsset(entry, kind)) out.push_back(a);
    }
    return out;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    RecordCall("bundle.unload", m_path, unloadAllLoadedObjects ? "true" : "false");
    if (m_unloaded) return;
    m_unloaded = true;
    if (unloadAllLoadedObjects)
        for (auto& [entry, asset] : m_loaded) asset->Destroy();
    m_loaded.clear();
    if (m_archive) {
        zip_discard(m_archive);
        m_archive = nullptr;
    }
}

}  // namespace host
