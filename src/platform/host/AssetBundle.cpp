/*
 * Opens zip archives as bundles and turns their entries into assets on request. A bundle starts in
 * Open or LoadFromMemory, which hand the archive to a new object and call Index to fill the name
 * tables. LoadAsset then resolves a name to an entry path, looks in the cache, and otherwise
 * inflates the bytes through ReadEntry and passes them to MakeAsset. The async requests run the
 * same paths later, from their Advance. Unload closes the archive and empties the cache, and after
 * that loads and reads fail with a reason instead of touching the archive.
 */
#include "platform/host/AssetBundle.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/host/Host.h"

namespace host {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Without a current host the text is dropped, so bundles can also be used before a host exists.
void LogError(const std::string& text) {
    if (auto* h = Host::CurrentOrNull()) h->Log(LogType::Error, text);
}

void RecordCall(const std::string& kind, const std::string& what, const std::string& detail) {
    if (auto* h = Host::CurrentOrNull()) h->Records().Add(kind, what, detail);
}

// Falls back to the default settings when there is no current host, so the size cap in ReadEntry
// applies either way.
uint64_t MaxEntryBytes() {
    auto* h = Host::CurrentOrNull();
    return h ? h->Settings().maxBundleEntryBytes : HostSettings{}.maxBundleEntryBytes;
}

// Inflated bytes arrive in pieces of this size; the buffer grows with what
// actually arrives, never with what the directory claims.
constexpr size_t kReadChunk = 64 * 1024;

}  // namespace

// m_name is built from m_path, not from the already moved-from argument; this needs m_path to stay
// declared before m_name. The bundle owns the archive handle from here on.
AssetBundle::AssetBundle(std::string path, zip_t* archive, std::string memory)
    : m_path(std::move(path)), m_name(FileNameOf(m_path)), m_archive(archive), m_memory(std::move(memory)) {}

// Runs before the members are destroyed, so the archive is closed while m_memory, which it may
// read from, still exists. Unload nulls the handle, which prevents a second discard.
AssetBundle::~AssetBundle() {
    if (m_archive) zip_discard(m_archive);
}

// Fills m_entries with the real paths and m_lookup with lower-case keys. "UI/Hero.prefab" gets
// four keys: "ui/hero.prefab", "hero.prefab", "hero" and "ui/hero".
bool AssetBundle::Index() {
    zip_int64_t count = zip_get_num_entries(m_archive, 0);
    if (count < 0) return false;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) continue;
        std::string entry(raw);
        if (entry.empty() || entry.back() == '/') continue;  // folders
        // If the archive repeats an identical name, the later index replaces the earlier one.
        m_entries[entry] = i;
        std::string full = Lower(entry);
        std::string file = Lower(FileNameOf(entry));
        std::string stem = Lower(AssetStem(entry));
        // The first entry to claim a short name keeps it; the full path always wins.
        m_lookup[full] = entry;
        m_lookup.emplace(file, entry);
        m_lookup.emplace(stem, entry);
        // Adds the path without its extension. With no slash, npos + 1 wraps to 0, so the dot must
        // simply not come first. In "a/.x" the dot is at 2 and the limit is 2, so a name that is
        // all extension gets no such key.
        size_t dot = full.find_last_of('.');
        if (dot != std::string::npos && dot > full.find_last_of('/') + 1)
            m_lookup.emplace(full.substr(0, dot), entry);
    }
    return true;
}

// Common to the sync and async loads; it adds no call record, since both callers have already made
// theirs.
std::shared_ptr<AssetBundle> AssetBundle::Open(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        LogError("Failed to load bundle '" + path + "': the file does not exist.");
        return nullptr;
    }
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        // A failed zip_open leaves no archive to query, so the message is built from the bare
        // error code.
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        LogError("Failed to load bundle '" + path + "': " + zip_error_strerror(&ze) + ".");
        zip_error_fini(&ze);
        return nullptr;
    }
    // The constructor is private, which rules out make_shared. From this point an early return
    // closes the archive through the destructor.
    std::shared_ptr<AssetBundle> bundle(new AssetBundle(path, archive, {}));
    bundle->m_archiveBytes = std::filesystem::file_size(path, ec);
    // file_size returns the largest value on failure, which would disable the compressed size
    // check in ReadEntry. With 0, entries declaring any compressed bytes are refused instead.
    if (ec) bundle->m_archiveBytes = 0;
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
    // The bytes move into the bundle before the source is created, because the source points at
    // m_memory without copying it (the 0 means libzip does not free it either).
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
        // A failed open leaves the source with the caller, so it is freed here; after a successful
        // open it belongs to the archive.
        zip_source_free(source);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    bundle->m_archive = archive;
    bundle->m_archiveBytes = bundle->m_memory.size();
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

// Finishes on its first advance even when opening fails; assetBundle is then null and the reason
// is on the host log.
bool AssetBundleCreateRequest::Advance() {
    // The file is opened on the frame after the request, never inside it.
    assetBundle = AssetBundle::Open(m_path);
    return true;
}

// The pointer refers into m_lookup, which changes only in Index, so it stays valid for the life of
// the bundle.
const std::string* AssetBundle::Resolve(const std::string& name) const {
    auto it = m_lookup.find(Lower(name));
    return it == m_lookup.end() ? nullptr : &it->second;
}

bool AssetBundle::Contains(const std::string& name) const {
    return !m_unloaded && Resolve(name) != nullptr;
}

// Paths keep their original case and come in the map's byte order, not archive order. Unload
// leaves m_entries alone, so the names remain available afterwards.
std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (const auto& [entry, index] : m_entries) out.push_back(entry);
    return out;
}

bool AssetBundle::ReadEntry(const std::string& name, std::string& out) {
    std::string why;
    return ReadEntry(name, out, why);
}

// The archive directory is outside input: its sizes are claims, checked
// before anything is reserved and again against what inflates.
bool AssetBundle::ReadEntry(const std::string& name, std::string& out, std::string& why) {
    if (m_unloaded || !m_archive) {
        why = "the bundle is unloaded";
        return false;
    }
    const std::string* entry = Resolve(name);
    if (!entry) {
        why = "there is no such entry";
        return false;
    }
    // at() finds the key because Index stores each path in m_entries before m_lookup can name it.
    zip_uint64_t index = static_cast<zip_uint64_t>(m_entries.at(*entry));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        why = "the entry is unreadable";
        return false;
    }
    const uint64_t cap = MaxEntryBytes();
    if (st.size > cap) {
        why = "the entry declares " + std::to_string(st.size) + " bytes, more than the limit of " +
              std::to_string(cap);
        return false;
    }
    // One entry's compressed data cannot be larger than the whole archive that holds it.
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size > m_archiveBytes) {
        why = "the entry declares " + std::to_string(st.comp_size) + " compressed bytes in an archive of " +
              std::to_string(m_archiveBytes);
        return false;
    }
    // Dividing the size avoids the overflow that multiplying the compressed size could cause. For
    // 1000 compressed bytes the bound is 2024, so up to 2,227,499 declared bytes pass.
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size > 0 && st.size / 1100 > st.comp_size + 1024) {
        why = "the entry declares an impossible compression ratio";
        return false;
    }
    zip_file_t* file = zip_fopen_index(m_archive, index, 0);
    if (!file) {
        why = std::string("the entry cannot be opened: ") + zip_strerror(m_archive);
        return false;
    }
    std::string bytes;
    std::string chunk(kReadChunk, '\0');
    bool failed = false;
    bool longer = false;
    for (;;) {
        zip_int64_t n = zip_fread(file, chunk.data(), chunk.size());
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        // Checked before appending, so the buffer does not grow past the declared size, whatever
        // the stream delivers.
        if (bytes.size() + static_cast<size_t>(n) > st.size) {
            longer = true;  // stop before the excess is kept
            break;
        }
        bytes.append(chunk.data(), static_cast<size_t>(n));
    }
    bool closed = zip_fclose(file) == 0;
    // After an early stop for excess data a close error is ignored, so that the length mismatch
    // below is what gets reported.
    if (failed || (!closed && !longer)) {
        why = "the entry does not inflate";
        return false;
    }
    if (longer || bytes.size() != st.size) {
        why = "the entry inflates to " + (longer ? std::string("more than") : std::to_string(bytes.size())) +
              " bytes where its directory declares " + std::to_string(st.size);
        return false;
    }
    // The caller's string is written only here; on failure it keeps its old content.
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
        // With "hero.png" and "hero.prefab" the key "hero" belongs to whichever was indexed first.
        // Asking for the other kind scans the entries in path order and takes the first whose name
        // and kind both fit.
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
    // A cached asset that was destroyed is not handed out again; it is rebuilt from the archive
    // and replaces the old one.
    if (cached != m_loaded.end() && !cached->second->IsDestroyed()) return cached->second;
    std::string bytes;
    std::string why;
    if (!ReadEntry(*entry, bytes, why)) {
        LogError("Failed to load asset '" + name + "' from '" + m_path + "': " + why + ".");
        return nullptr;
    }
    try {
        std::string entryPath = *entry;
        // Siblings go through LoadAsset, so they share this cache and its kind matching. The
        // lambda holds a bare pointer, so a maker must not keep it beyond the bundle's life.
        AssetLoader siblings = [this](const std::string& path, AssetKind siblingKind) {
            return LoadAsset(path, siblingKind);
        };
        auto asset = MakeAsset(entryPath, bytes, siblings);
        asset->bundle = m_name;
        // Stored only once it is built: a parse failure leaves no cache entry, and the next
        // request tries again.
        m_loaded[entryPath] = asset;
        return asset;
    } catch (const std::exception& e) {
        LogError(e.what());
        return nullptr;
    }
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& name, AssetKind kind) {
    RecordCall("asset.loadAsync", m_path, name + ":" + AssetKindName(kind));
    // The request shares ownership, so the bundle outlives its last outside reference while the
    // load is pending. If it is unloaded meanwhile, the request still completes, with a null
    // asset.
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
        // Entries that fail to load are logged and left out, so the result can be shorter than the
        // list of matching names.
        if (auto a = LoadAsset(entry, kind)) out.push_back(a);
    }
    return out;
}

// Repeated calls are recorded but change nothing. After Unload(false) the cache is empty, so a
// later Unload(true) no longer reaches the assets handed out; they live on with their holders.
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
