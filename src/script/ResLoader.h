#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/host/Asset.h"
#include "platform/lua/Ref.h"

namespace FrameWork {

class WaitForLoad;

// A named set of asset uses held for one owner (a script module, a window):
// every object the owner obtained through it is remembered per path, one per
// use taken from the resource manager, and one Clear gives them all back.
// Loaders are pooled for the process and reused under the next name asked
// for; an empty name marks a free one. Main thread only.
class ResLoader : public std::enable_shared_from_this<ResLoader> {
public:
    static constexpr const char* UNKNOWSTR = "Unknow";

    ResLoader() = default;
    virtual ~ResLoader();
    ResLoader(const ResLoader&) = delete;
    ResLoader& operator=(const ResLoader&) = delete;

    // A free loader named `name` ("Unknow" when none or empty is given).
    static std::shared_ptr<ResLoader> GetResLoader(const std::optional<std::string>& name);
    // The first free loader of the pool, or a new one appended to it.
    static std::shared_ptr<ResLoader> GetEmptyLoader();
    // The first loader of the pool named exactly `name`, or null.
    static std::shared_ptr<ResLoader> GetResLoaderReference(const std::string& name);
    // Clear, then free the loader for the next GetResLoader.
    static void Return(const std::shared_ptr<ResLoader>& loader);
    void ReturnPool();
    // Every loader ever made, in order of creation.
    static const std::vector<std::shared_ptr<ResLoader>>& Pool();

    // One UnLoadAsset of the resource manager for every object stored.
    void Clear();
    std::shared_ptr<host::Asset> GetObject(const std::string& path) const;
    // A null asset is ignored.
    void Push(const std::string& path, std::shared_ptr<host::Asset> asset);

    // The stored object of the path, else a new load whose use is kept.
    virtual std::shared_ptr<host::Asset> Load(const std::optional<std::string>& path, host::AssetKind type);
    // As Load; a stored object of another type raises std::bad_cast.
    template <class T>
    std::shared_ptr<T> Load(const std::string& path);
    // The stored object is handed to `Fun` at once; otherwise after the load,
    // as Fun(target, asset) when `target` is set, else Fun(asset) (nil when
    // the load failed).
    virtual void LoadAsy(const std::string& path, host::AssetKind type, luab::Ref Fun, luab::Ref target);
    std::shared_ptr<WaitForLoad> LoadAsy(const std::string& path, host::AssetKind type);
    // Gives one use of the path back; nothing when the path holds nothing.
    void UnLoad(const std::string& path);
    virtual bool CheckAssetExist(const std::string& path);

    // Objects stored under the path (uses held).
    size_t HeldCount(const std::string& path) const;
    size_t PathCount() const { return resPoolEx.size(); }

    std::string name;

private:
    static std::vector<std::shared_ptr<ResLoader>>& MutablePool();
    // Starts an asynchronous load whose completion stores the asset and
    // passes it to `done`, unless the loader was returned meanwhile: then the
    // use is given back at once and `stale` runs instead.
    void BeginLoad(const std::string& path, host::AssetKind type,
                   std::function<void(const std::shared_ptr<host::Asset>&)> done,
                   std::function<void()> stale);

    std::map<std::string, std::vector<std::shared_ptr<host::Asset>>> resPoolEx;
    // Bumped by every return, so loads begun for an earlier owner are told
    // apart from the current owner's.
    uint64_t m_generation = 0;
};

template <class T>
std::shared_ptr<T> ResLoader::Load(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto stored = GetObject(path)) {
        auto typed = std::dynamic_pointer_cast<T>(stored);
        if (!typed) throw std::bad_cast();
        return typed;
    }
    return std::dynamic_pointer_cast<T>(Load(std::optional<std::string>(path), T::StaticKind));
}

}  // namespace FrameWork
