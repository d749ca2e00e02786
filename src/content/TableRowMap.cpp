/*
 * Keeps keys and rows in two parallel arrays and finds a key's position through a hash index with
 * linear probing. Add and Set both search with Locate first and reach Insert only for a new key,
 * which goes to the end. Nothing is ever removed, so positions stay valid and a probe can stop at
 * the first empty slot.
 */
#include "content/TableRowMap.h"

#include <bit>
#include <functional>
#include <stdexcept>

namespace FrameWork {

namespace {

size_t SlotsFor(size_t count) {
    // Leaves room for `count` rows without growing: 100 rows ask for 150 slots and get 256. The
    // power of two lets a mask replace the modulo.
    return std::bit_ceil(std::max<size_t>(8, count + count / 2));
}

bool Full(size_t count, size_t slots) {
    // With 8 slots, 5 rows fit (50 against 56) and a sixth does not (60 against 56).
    return count * 10 > slots * 7;
}

}  // namespace

TableRowMap::TableRowMap(size_t capacity) {
    m_keys->reserve(capacity);
    m_rows.reserve(capacity);
    m_slots.resize(SlotsFor(capacity));
}

uint32_t TableRowMap::Hash(std::string_view key) {
    const uint64_t h = std::hash<std::string_view>{}(key);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

size_t TableRowMap::Locate(std::string_view key, uint32_t hash) const {
    const size_t mask = m_slots.size() - 1;
    // Ends because the fill limit always leaves an empty slot. The stored hash is compared first,
    // so most other keys are passed over without reading their text.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.position == 0) return kNone;
        if (slot.hash == hash && (*m_keys)[slot.position - 1] == key) return slot.position - 1;
    }
}

// Places entries again by their stored hashes, with no key comparison because the keys are already
// distinct. `slots` must be a power of two.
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

size_t TableRowMap::Insert(const std::string& key, uint32_t hash, std::shared_ptr<TableRecord> row) {
    // Positions fit the slots, and the slots a 32-bit hash can spread over.
    if (m_rows.size() >= (size_t{1} << 31)) throw std::length_error("a table holds at most 2^31 rows");
    if (Full(m_rows.size() + 1, m_slots.size())) Grow(m_slots.size() * 2);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i].position != 0) i = (i + 1) & mask;
    m_keys->push_back(key);
    m_rows.push_back(std::move(row));
    // The size after the push is the new position plus one, which keeps 0 free to mean empty.
    m_slots[i] = Slot{hash, static_cast<uint32_t>(m_rows.size())};
    return m_rows.size() - 1;
}

std::shared_ptr<TableRecord> TableRowMap::Find(std::string_view key) const {
    const size_t at = Locate(key, Hash(key));
    return at == kNone ? nullptr : m_rows[at];
}

std::shared_ptr<TableRecord> TableRowMap::At(long long index) const {
    if (index < 0 || static_cast<unsigned long long>(index) >= m_rows.size()) return nullptr;
    return m_rows[static_cast<size_t>(index)];
}

size_t TableRowMap::Add(const std::string& key, uint32_t hash, std::shared_ptr<TableRecord> row) {
    if (Locate(key, hash) != kNone) return kNone;
    return Insert(key, hash, std::move(row));
}

size_t TableRowMap::Set(const std::string& key, uint32_t hash, std::shared_ptr<TableRecord> row) {
    const size_t at = Locate(key, hash);
    if (at == kNone) return Insert(key, hash, std::move(row));
    m_rows[at] = std::move(row);
    return at;
}

}  // namespace FrameWork
