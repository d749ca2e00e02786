#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace FrameWork {

// Where a loader makes the rows of one table: in large chunks instead of one
// allocation per object (which dominated loading a large table). Objects are
// handed out as shared pointers into the chunks: an object stays valid while
// anyone holds it, and the chunks go when nobody holds any of their objects,
// so a row kept past its table keeps the table's chunks with it.
template <class T>
class TableChunkStore {
public:
    // Room for `count` more objects side by side; answers where they will lie.
    T* Reserve(size_t count) {
        if (!m_store) m_store = std::make_shared<Chunks>();
        auto& chunks = m_store->chunks;
        if (chunks.empty() || chunks.back().capacity() - chunks.back().size() < count) {
            chunks.emplace_back();
            chunks.back().reserve(std::max(kChunk, count));
        }
        return chunks.back().data() + chunks.back().size();
    }
    // The next object of the reserved room. A chunk never grows past what it
    // reserved, so its objects never move.
    template <class... Args>
    T& Add(Args&&... args) {
        auto& chunk = m_store->chunks.back();
        if (chunk.size() == chunk.capacity()) throw std::logic_error("a table object past the reserved room");
        return chunk.emplace_back(std::forward<Args>(args)...);
    }
    template <class... Args>
    std::shared_ptr<T> Make(Args&&... args) {
        Reserve(1);
        return std::shared_ptr<T>(m_store, &Add(std::forward<Args>(args)...));
    }
    // Keeps the chunks alive; the objects point into them.
    std::shared_ptr<void> Owner() const { return m_store; }

private:
    static constexpr size_t kChunk = 1024;
    struct Chunks {
        std::vector<std::vector<T>> chunks;
    };
    std::shared_ptr<Chunks> m_store;
};

}  // namespace FrameWork
