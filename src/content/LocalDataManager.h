#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "content/Table.h"
#include "content/TableBinaryReader.h"
#include "framework/BaseManager.h"
#include "framework/ManagerInstance.h"

namespace FrameWork {

// The data-table manager: tables by name from the table folder of the
// platform channel, loaded through the resource facade and cached until the
// soft restart or the quit. Main thread only.
class LocalDataManager : public BaseManager, public ManagerInstance<LocalDataManager> {
public:
    using Dictionary = TableBinaryReader::Dictionary;

    LocalDataManager();

    // Takes the table folder from the configuration and yields once; no
    // table is read at start.
    host::Routine Init() override;
    // Disposes the cached tables and empties the cache.
    void Reset() override;
    // Disposes the cached tables, drops the cache and withdraws Instance;
    // later calls that need the cache raise NullObjectError.
    void Exit() override;

    // The cached table, or a fresh load of folder + name + ".csv" (".bytes"
    // with useBinary). Never null: a table that did not load is returned
    // uncached (without a row map when its file is missing), and the next
    // call reads the file again. Only a cached table keeps the bundle use of
    // its load; the other loads here give theirs back at once.
    std::shared_ptr<Table> GetTable(const std::string& name);
    // Folder joined with `filename` (which carries its extension), not
    // cached; null when missing or unreadable.
    std::shared_ptr<Table> RawGetTable(const std::string& filename);
    // The dictionary table "csv/" + name (always that folder, always the
    // binary layout), not cached. A missing file raises NullObjectError; a
    // damaged one the reader's error.
    Dictionary GetDicTable(const std::string& name);
    static Dictionary LoadDicFromeMemory(std::span<const uint8_t> bytes);
    // The window table "uiconfig/uiconfig" + extension, not cached, or null;
    // its asset is released whatever the outcome.
    std::shared_ptr<Table> LoadUIConfig();
    // Caches `table` under `key`; an existing entry is replaced only with
    // `repeat`.
    void AddTable(const std::string& key, std::shared_ptr<Table> table, bool repeat);
    // With useBinary every ".csv" in `filename` becomes ".bytes".
    static std::string GetTableFileName(const std::string& filename);

    const std::string& CSVFolderName() const { return csvFolderName; }

private:
    using Cache = std::unordered_map<std::string, std::shared_ptr<Table>>;
    Cache& LocalData(const char* operation, const std::string& what);
    void DisposeAll();

    std::string csvFolderName;
    std::optional<Cache> _localData;
};

}  // namespace FrameWork
