#pragma once
#include <cstddef>
#include <deque>
#include <functional>
#include <type_traits>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace FrameWork {

// Hash for string keys that also takes string_view, so a lookup by a view or
// a literal allocates nothing.
struct TransparentStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// The index keys: string keys are indexed by a view of the key the slot
// holds (slots never move while they live), so an entry costs one copy of
// its key, not two.
template <class K>
struct OrderedDictionaryIndex {
    using key = K;
    using hash = std::hash<K>;
};
template <>
struct OrderedDictionaryIndex<std::string> {
    using key = std::string_view;
    using hash = std::hash<std::string_view>;
};

// A dictionary that walks its entries in the order they were entered. The
// catalogue's tables are searched "in the order first entered" and written
// "in the table's order", so the order is part of what they mean. Replacing
// a value keeps its place; a removed key that comes back goes to the end.
template <class K, class V>
class OrderedDictionary {
    using IndexKey = typename OrderedDictionaryIndex<K>::key;

    struct Slot {
        K key;
        V value;
        bool live = true;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Slot;
        using difference_type = std::ptrdiff_t;
        using pointer = const Slot*;
        using reference = const Slot&;

        using Base = typename std::deque<Slot>::const_iterator;

        const_iterator() = default;
        const_iterator(Base at, Base end) : m_at(at), m_end(end) { Skip(); }
        reference operator*() const { return *m_at; }
        pointer operator->() const { return &*m_at; }
        const_iterator& operator++() {
            ++m_at;
            Skip();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

    private:
        void Skip() {
            while (m_at != m_end && !m_at->live) ++m_at;
        }
        Base m_at;
        Base m_end;
    };

    size_t Count() const { return m_index.size(); }
    bool Empty() const { return m_index.empty(); }
    void Reserve(size_t count) { m_index.reserve(count); }
    void Clear() {
        m_index.clear();
        m_slots.clear();
        m_dead = 0;
    }
    OrderedDictionary() = default;
    OrderedDictionary(const OrderedDictionary& other) { CopyFrom(other); }
    OrderedDictionary& operator=(const OrderedDictionary& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    // Moving a deque keeps its elements where they are, so the views stay good.
    OrderedDictionary(OrderedDictionary&&) noexcept = default;
    OrderedDictionary& operator=(OrderedDictionary&&) noexcept = default;

    bool Contains(const IndexKey& key) const { return m_index.find(key) != m_index.end(); }
    V* Find(const IndexKey& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_slots[it->second].value;
    }
    const V* Find(const IndexKey& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_slots[it->second].value;
    }

    // Adds the key at the end; false (and nothing changes) when it is there.
    bool Add(const K& key, V value) {
        // The slot goes in first so the index can view its key: one lookup.
        m_slots.push_back(Slot{key, std::move(value), true});
        if (m_index.try_emplace(IndexKey(m_slots.back().key), m_slots.size() - 1).second) return true;
        m_slots.pop_back();
        return false;
    }
    // Replaces the value in place, or adds the key at the end.
    void Set(const K& key, V value) {
        if (V* existing = Find(key)) {
            *existing = std::move(value);
            return;
        }
        Add(key, std::move(value));
    }
    bool Remove(const IndexKey& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        Slot& slot = m_slots[it->second];
        m_index.erase(it);
        slot.live = false;
        slot.value = V{};
        ++m_dead;
        if (m_dead > 16 && m_dead > m_index.size()) Compact();
        return true;
    }

    const_iterator begin() const { return const_iterator(m_slots.begin(), m_slots.end()); }
    const_iterator end() const { return const_iterator(m_slots.end(), m_slots.end()); }

    // Calls fn(key, value) for every entry in order; the values may change.
    template <class F>
    void ForEach(F&& fn) {
        for (auto& slot : m_slots)
            if (slot.live) fn(static_cast<const K&>(slot.key), slot.value);
    }

private:
    void CopyFrom(const OrderedDictionary& other) {
        for (const auto& slot : other) Add(slot.key, slot.value);
    }
    void Compact() {
        std::deque<Slot> kept;
        for (auto& slot : m_slots)
            if (slot.live) kept.push_back(std::move(slot));
        m_index.clear();
        m_slots = std::move(kept);
        for (size_t i = 0; i < m_slots.size(); ++i) m_index.emplace(IndexKey(m_slots[i].key), i);
        m_dead = 0;
    }

    std::deque<Slot> m_slots;
    std::unordered_map<IndexKey, size_t, typename OrderedDictionaryIndex<K>::hash> m_index;
    size_t m_dead = 0;
};

}  // namespace FrameWork
