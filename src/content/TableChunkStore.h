#pragma once
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace FrameWork {

// Where a loader makes the rows and cells of one table: in chunks of many
// objects, each handed out as a shared pointer into the chunks, instead of
// one allocation per object (which dominated loading a large table). An
// object stays valid while anyone holds it; the chunks go when nobody holds
// any of their objects, so a row or cell kept past its table keeps the
// table's chunks with it.
template <class T>
class TableChunkStore {
public:
    template <class... Args>
    std::shared_ptr<T> Make(Args&&... args) {
        if (!m_store) m_store = std::make_shared<Chunks>();
        auto& chunks = m_store->chunks;
        // A chunk never grows past what it reserved, so its objects never move.
        if (chunks.empty() || chunks.back().size() == chunks.back().capacity()) {
            chunks.emplace_back();
            chunks.back().reserve(kChunk);
        }
        chunks.back().emplace_back(std::forward<Args>(args)...);
        return std::shared_ptr<T>(m_store, &chunks.back().back());
    }

private:
    static constexpr size_t kChunk = 512;
    struct Chunks {
        std::vector<std::vector<T>> chunks;
    };
    std::shared_ptr<Chunks> m_store;
};

}  // namespace FrameWork
