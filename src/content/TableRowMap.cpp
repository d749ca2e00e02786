#include "content/TableRowMap.h"

#include <bit>
#include <functional>
#include <stdexcept>

namespace FrameWork {

namespace {

size_t SlotsFor(size_t count) { return std::bit_ceil(std::max<size_t>(8, count * 2)); }

}  // namespace

TableRowMap::TableRowMap(size_t capacity) {
    m_keys.reserve(capacity);
    m_rows.reserve(capacity);
    m_slots.resize(SlotsFor(capacity));
}

uint64_t TableRowMap::Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

size_t TableRowMap::Locate(std::string_view key, uint64_t hash) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.position == 0) return kNone;
        if (slot.hash == hash && m_keys[slot.position - 1] == key) return slot.position - 1;
    }
}

void TableRowMap::Grow(size_t slots) {
    std::vector<Slot> old(slots);
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position == 0) continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].position != 0) i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void TableRowMap::Insert(const std::string& key, uint64_t hash, std::shared_ptr<TableRecord> row) {
    if (m_rows.size() >= UINT32_MAX - 1) throw std::length_error("a table holds fewer than 2^32 rows");
    if ((m_rows.size() + 1) * 2 > m_slots.size()) Grow(m_slots.size() * 2);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].position != 0) i = (i + 1) & mask;
    m_keys.push_back(key);
    m_rows.push_back(std::move(row));
    m_slots[i] = Slot{hash, static_cast<uint32_t>(m_rows.size())};
}

std::shared_ptr<TableRecord> TableRowMap::Find(std::string_view key) const {
    const size_t at = Locate(key, Hash(key));
    return at == kNone ? nullptr : m_rows[at];
}

std::shared_ptr<TableRecord> TableRowMap::At(long long index) const {
    if (index < 0 || static_cast<unsigned long long>(index) >= m_rows.size()) return nullptr;
    return m_rows[static_cast<size_t>(index)];
}

bool TableRowMap::Add(const std::string& key, std::shared_ptr<TableRecord> row) {
    const uint64_t hash = Hash(key);
    if (Locate(key, hash) != kNone) return false;
    Insert(key, hash, std::move(row));
    return true;
}

void TableRowMap::Set(const std::string& key, std::shared_ptr<TableRecord> row) {
    const uint64_t hash = Hash(key);
    const size_t at = Locate(key, hash);
    if (at != kNone)
        m_rows[at] = std::move(row);
    else
        Insert(key, hash, std::move(row));
}

}  // namespace FrameWork
