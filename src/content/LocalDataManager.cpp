/*
 * Loads data tables through the resource manager, parses them and caches those fetched by
 * GetTable. Init sets the table folder and has to run before GetTable or RawGetTable builds a
 * path. Each load is paired with a UseRelease, which gives the bundle use back unless the table
 * enters the cache. Reset empties the cache for further use, while Exit ends it: later cache
 * access raises NullObjectError.
 */
#include "content/LocalDataManager.h"

#include <stdexcept>

#include "content/NullObjectError.h"
#include "content/ResManager.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "platform/host/Asset.h"

namespace FrameWork {

namespace {

const FrameWorkConfig& Config(const std::string& what) {
    const FrameWorkConfig* config = GameConfig::Config();
    if (!config)
        throw std::logic_error("Failed to read table '" + what + "': no configuration is installed.");
    return *config;
}

ResManager& Res(const std::string& what) {
    ResManager* res = ResManager::Instance();
    if (!res) throw NullObjectError("Failed to read table '" + what + "': there is no resource manager.");
    return *res;
}

// A view, not a copy: the asset must stay alive while the span is used.
std::span<const uint8_t> BytesOf(const host::TextAsset& asset) {
    const std::string& bytes = asset.Bytes();
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

// Starts with an empty cache; a disengaged optional means that Exit has run.
LocalDataManager::LocalDataManager() : _localData(std::in_place) {}

host::Routine LocalDataManager::Init() {
    csvFolderName = Config("the table folder").CSVFolderName();
    co_await host::WaitNextFrame{};
}

LocalDataManager::Cache& LocalDataManager::LocalData(const char* operation, const std::string& what) {
    if (!_localData)
        throw NullObjectError(std::string("Failed to ") + operation + " '" + what +
                              "': the data-table manager has exited.");
    return *_localData;
}

void LocalDataManager::DisposeAll() {
    if (!_localData) return;
    for (auto& [name, table] : *_localData)
        if (table) table->Dispose();
    _localData->clear();
}

void LocalDataManager::Reset() {
    DisposeAll();
}

void LocalDataManager::Exit() {
    DisposeAll();
    _localData.reset();
    // Clears the instance only if it is this one, so a successor already installed stays.
    if (Instance() == this) SetInstance(nullptr);
}

std::string LocalDataManager::GetTableFileName(const std::string& filename) {
    if (!Config(filename).useBinary) return filename;
    constexpr std::string_view kCsv = ".csv";
    constexpr std::string_view kBytes = ".bytes";
    std::string out = filename;
    // Each search resumes behind the inserted text: "a.csv.csv" becomes "a.bytes.csv", the search
    // goes on at 7, and the result is "a.bytes.bytes".
    for (size_t at = out.find(kCsv); at != std::string::npos; at = out.find(kCsv, at + kBytes.size()))
        out.replace(at, kCsv.size(), kBytes);
    return out;
}

namespace {

// Gives back, on every way out, the bundle uses a load took, unless Keep()
// was called. A table is parsed into its own memory, so only a cached table
// has a reason to keep its asset's bundle; the uses of any other load would
// never be given back by anyone.
class UseRelease {
public:
    UseRelease(ResManager& res, std::string path) : m_res(res), m_path(std::move(path)) {}
    // A copy would give the same use back twice.
    UseRelease(const UseRelease&) = delete;
    UseRelease& operator=(const UseRelease&) = delete;
    ~UseRelease() {
        if (!m_keep) m_res.UnLoadAsset(m_path);
    }
    void Keep() { m_keep = true; }

private:
    ResManager& m_res;
    std::string m_path;
    bool m_keep = false;
};

}  // namespace

std::shared_ptr<Table> LocalDataManager::GetTable(const std::string& name) {
    const std::string fileName = GetTableFileName(name + ".csv");
    Cache& cache = LocalData("get table", name);
    // The cache key is the bare name, without folder or extension.
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string path = csvFolderName + fileName;
    ResManager& res = Res(name);
    auto asset = res.Load<host::TextAsset>(path);
    // Made only after Load has returned, so a load that throws gives nothing back. The path must
    // be the one that was loaded.
    UseRelease release(res, path);
    auto table = std::make_shared<Table>();
    table->Name = name;
    if (asset && table->LoadTable(*asset, fileName)) {
        AddTable(name, table, false);
        // Comes after AddTable, so the use is still given back if adding throws.
        release.Keep();
    }
    // After a failed load this is a named table that is not cached, so the caller gets no null and
    // the next call tries again.
    return table;
}

std::shared_ptr<Table> LocalDataManager::RawGetTable(const std::string& filename) {
    LMDebuger::LogWarningFormat(LoggeTag::FRAMEWORK, "GetTable is not used , please modify , tablename:{0}",
                                filename);
    const std::string path = PathTool::Combine(csvFolderName, filename);
    ResManager& res = Res(filename);
    auto asset = res.Load<host::TextAsset>(path);
    UseRelease release(res, path);
    if (!asset) return nullptr;
    auto table = std::make_shared<Table>();
    table->Name = filename;
    // Never cached: every call loads and parses anew, and a failure gives null, unlike GetTable.
    return table->LoadTable(*asset, filename) ? table : nullptr;
}

LocalDataManager::Dictionary LocalDataManager::GetDicTable(const std::string& name) {
    const std::string path = "csv/" + GetTableFileName(name + ".csv");
    ResManager& res = Res(name);
    auto asset = res.Load<host::TextAsset>(path);
    UseRelease release(res, path);
    if (!asset)
        throw NullObjectError("Failed to load dictionary table '" + name + "': '" + path +
                              "' is not in any bundle.");
    // The dictionary is built before `release` and `asset` go out of scope, so the bytes are still
    // there while it is read.
    return LoadDicFromeMemory(BytesOf(*asset));
}

LocalDataManager::Dictionary LocalDataManager::LoadDicFromeMemory(std::span<const uint8_t> bytes) {
    return TableBinaryReader::ReadDictionary(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::shared_ptr<Table> LocalDataManager::LoadUIConfig() {
    const std::string name = "uiconfig" + Config("uiconfig").tableExtension();
    const std::string path = "uiconfig/" + name;
    ResManager& res = Res(name);
    auto asset = res.Load<host::TextAsset>(path);
    UseRelease release(res, path);
    if (!asset) return nullptr;
    auto table = std::make_shared<Table>();
    table->Name = name;
    const bool loaded = table->LoadTable(*asset, name);
    // Comes after parsing, which needs the asset's bytes; the bundle use goes back at the return.
    asset->Destroy();  // the text asset itself goes too, not only the bundle's use
    return loaded ? table : nullptr;
}

void LocalDataManager::AddTable(const std::string& key, std::shared_ptr<Table> table, bool repeat) {
    Cache& cache = LocalData("add table", key);
    // Passes a copy of the pointer, so `table` is still valid for the replacement below. Without
    // `repeat` an existing entry wins; with it the old table is replaced but not disposed.
    auto [it, added] = cache.try_emplace(key, table);
    if (!added && repeat) it->second = std::move(table);
}

}  // namespace FrameWork
