#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/TableRecord.h"

namespace FrameWork {

// The rows of a table by key, in the order their keys were first inserted.
// Rows are also reached by position, so keys and rows live in arrays in that
// order; the key index is a flat open-addressing table of (hash, position)
// over them, which loads a large table without one allocation per key.
class TableRowMap {
public:
    explicit TableRowMap(size_t capacity = 0);
    // A copy would share the keys its rows answer with the original.
    TableRowMap(const TableRowMap&) = delete;
    TableRowMap& operator=(const TableRowMap&) = delete;

    size_t Count() const { return m_rows.size(); }
    // The row with that key, or null.
    std::shared_ptr<TableRecord> Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Locate(key, Hash(key)) != kNone; }
    // The row at that position, or null outside the rows.
    std::shared_ptr<TableRecord> At(long long index) const;

    // Adds the row at the end; false (nothing changes) when the key is taken.
    bool Add(const std::string& key, std::shared_ptr<TableRecord> row) {
        return Add(key, Hash(key), std::move(row)) != kNone;
    }
    // Replaces the row of that key in its place, or adds it at the end.
    void Set(const std::string& key, std::shared_ptr<TableRecord> row) {
        Set(key, Hash(key), std::move(row));
    }

    // For loaders: a key's hash, taken as soon as the key is known and
    // handed to Prefetch, lets the index's cache miss overlap the reading of
    // the rest of the row; Add and Set then take the same hash.
    static uint32_t Hash(std::string_view key);
    void Prefetch(uint32_t hash) const { __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]); }
    // Both answer the row's position; Add answers kNone when the key is
    // taken.
    size_t Add(const std::string& key, uint32_t hash, std::shared_ptr<TableRecord> row);
    size_t Set(const std::string& key, uint32_t hash, std::shared_ptr<TableRecord> row);
    static constexpr size_t kNone = SIZE_MAX;

    const std::vector<std::string>& Keys() const { return *m_keys; }
    // The keys by position, for rows that answer their key after the map
    // is gone. A key never changes at its position.
    std::shared_ptr<const std::vector<std::string>> SharedKeys() const { return m_keys; }
    const std::vector<std::shared_ptr<TableRecord>>& Values() const { return m_rows; }

private:
    // Eight bytes, so the index of a large table stays small enough to sit
    // in cache while it is filled.
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = 0;  // row position + 1; 0 marks an empty slot
    };
    // The position of the key's row, or kNone.
    size_t Locate(std::string_view key, uint32_t hash) const;
    size_t Insert(const std::string& key, uint32_t hash, std::shared_ptr<TableRecord> row);
    void Grow(size_t slots);

    std::shared_ptr<std::vector<std::string>> m_keys = std::make_shared<std::vector<std::string>>();
    std::vector<std::shared_ptr<TableRecord>> m_rows;
    std::vector<Slot> m_slots;  // a power of two in size, at most 70% full
};

}  // namespace FrameWork
