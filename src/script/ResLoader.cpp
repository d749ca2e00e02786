/*
 * Records the asset uses an owner takes from the resource manager, so that they can be given back
 * together. Loaders are pooled: an empty name marks a free one, GetResLoader claims it by naming
 * it, and ReturnPool empties and frees it. The store holds one entry per use under its path, and a
 * load of a path already held is answered from there without a new use. A generation number,
 * raised at each return, lets a late asynchronous load see that its loader has changed hands.
 */
#include "script/ResLoader.h"

#include <stdexcept>
#include <typeinfo>

#include "content/ContentBindings.h"
#include "content/ResManager.h"
#include "content/WaitForLoad.h"
#include "platform/lua/Value.h"

namespace FrameWork {

namespace {

ResManager& Res() {
    ResManager* res = ResManager::Instance();
    if (!res) throw std::logic_error("Failed to use a resource loader: no resource manager is running.");
    return *res;
}

}  // namespace

ResLoader::~ResLoader() {
    // Only reached when the pool itself goes, at process end: the uses still
    // held go back if there is still a resource manager to take them.
    if (!ResManager::Instance()) return;
    try {
        // Clear can throw, and an exception leaving a destructor would end the process.
        Clear();
    } catch (...) {
    }
}

std::vector<std::shared_ptr<ResLoader>>& ResLoader::MutablePool() {
    static std::vector<std::shared_ptr<ResLoader>> pool;
    return pool;
}

const std::vector<std::shared_ptr<ResLoader>>& ResLoader::Pool() {
    return MutablePool();
}

std::shared_ptr<ResLoader> ResLoader::GetEmptyLoader() {
    // The loader is not claimed until it gets a name, so two calls in a row can return the same
    // one.
    for (const auto& loader : MutablePool())
        if (loader->name.empty()) return loader;
    auto made = std::make_shared<ResLoader>();
    MutablePool().push_back(made);
    return made;
}

std::shared_ptr<ResLoader> ResLoader::GetResLoader(const std::optional<std::string>& name) {
    auto loader = GetEmptyLoader();
    // An empty name would leave the loader marked as free, and the next caller would share it, so
    // a substitute name is used.
    loader->name = name && !name->empty() ? *name : std::string(UNKNOWSTR);
    return loader;
}

std::shared_ptr<ResLoader> ResLoader::GetResLoaderReference(const std::string& name) {
    // Names need not be unique; the first match in pool order is returned.
    for (const auto& loader : MutablePool())
        if (loader->name == name) return loader;
    return nullptr;
}

void ResLoader::Return(const std::shared_ptr<ResLoader>& loader) {
    if (loader) loader->ReturnPool();
}

void ResLoader::ReturnPool() {
    Clear();
    name.clear();
    // Makes loads still under way stale: one begun at generation 3 finds 4 when it finishes and
    // gives its asset back.
    ++m_generation;
}

void ResLoader::Clear() {
    // Taken out first: an unload that calls back into this loader finds it
    // already empty.
    auto held = std::move(resPoolEx);
    // A moved-from map has an unspecified content, so it is emptied explicitly.
    resPoolEx.clear();
    if (held.empty()) return;
    ResManager& res = Res();
    // One unload for each entry: a path held three times is unloaded three times, matching the
    // uses taken.
    for (const auto& [path, objects] : held)
        for (size_t i = 0; i < objects.size(); ++i) res.UnLoadAsset(path);
}

std::shared_ptr<host::Asset> ResLoader::GetObject(const std::string& path) const {
    auto it = resPoolEx.find(path);
    return it == resPoolEx.end() || it->second.empty() ? nullptr : it->second.front();
}

void ResLoader::Push(const std::string& path, std::shared_ptr<host::Asset> asset) {
    // A failed load is not recorded, so each entry stands for a use that must be given back.
    if (!asset) return;
    resPoolEx[path].push_back(std::move(asset));
}

size_t ResLoader::HeldCount(const std::string& path) const {
    auto it = resPoolEx.find(path);
    return it == resPoolEx.end() ? 0 : it->second.size();
}

std::shared_ptr<host::Asset> ResLoader::Load(const std::optional<std::string>& path, host::AssetKind type) {
    if (!path || path->empty()) return nullptr;
    if (auto stored = GetObject(*path)) return stored;
    auto asset = Res().Load(*path, type);
    if (!asset) return nullptr;
    Push(*path, asset);
    return asset;
}

void ResLoader::BeginLoad(const std::string& path, host::AssetKind type,
                          std::function<void(const std::shared_ptr<host::Asset>&)> done,
                          std::function<void()> stale) {
    // A weak pointer, so a pending load does not keep the loader alive.
    std::weak_ptr<ResLoader> self = weak_from_this();
    const uint64_t generation = m_generation;
    Res().LoadAsy(path, type,
                  [self, generation, path, done = std::move(done),
                   stale = std::move(stale)](std::shared_ptr<host::Asset> asset) {
                      auto loader = self.lock();
                      if (!loader || loader->m_generation != generation) {
                          // Its owner returned the loader while the load ran: nobody holds
                          // this use, so it goes back now, and the old owner's callback is
                          // skipped.
                          if (asset)
                              if (ResManager* res = ResManager::Instance()) res->UnLoadAsset(path);
                          if (stale) stale();
                          return;
                      }
                      // Stored before the callback runs, so the callback can already find or
                      // unload it. Two overlapping loads of one path each add an entry.
                      loader->Push(path, asset);
                      done(asset);
                  });
}

void ResLoader::LoadAsy(const std::string& path, host::AssetKind type, luab::Ref Fun, luab::Ref target) {
    if (auto stored = GetObject(path)) {
        // For an asset already held, the callback runs before this method returns.
        CallScriptLoadCallback(Fun, target, stored);
        return;
    }
    BeginLoad(
        path, type,
        [Fun = std::move(Fun), target = std::move(target)](const std::shared_ptr<host::Asset>& asset) {
            // A function of a closed VM (a soft restart in between) is skipped.
            CallScriptLoadCallback(Fun, target, asset);
        },
        nullptr);
}

std::shared_ptr<WaitForLoad> ResLoader::LoadAsy(const std::string& path, host::AssetKind type) {
    auto waiter = std::make_shared<WaitForLoad>();
    if (auto stored = GetObject(path)) {
        waiter->LoadObject = stored;
        waiter->bIsEmpty = false;
        return waiter;
    }
    BeginLoad(
        path, type,
        [waiter](const std::shared_ptr<host::Asset>& asset) {
            waiter->LoadObject = asset;
            // A failed load also marks the waiter as empty.
            waiter->bIsEmpty = !asset;
        },
        [waiter] {
            // A routine still waiting on it resumes, empty-handed.
            waiter->bIsEmpty = true;
        });
    return waiter;
}

void ResLoader::UnLoad(const std::string& path) {
    auto it = resPoolEx.find(path);
    // A path this loader does not hold is ignored, so a use taken by another owner is not given
    // back by mistake.
    if (it == resPoolEx.end() || it->second.empty()) return;
    it->second.erase(it->second.begin());
    if (it->second.empty()) resPoolEx.erase(it);
    // Called after the entry is gone, so code reached from the unload sees the reduced count.
    Res().UnLoadAsset(path);
}

bool ResLoader::CheckAssetExist(const std::string& path) {
    if (GetObject(path)) return true;
    return Res().CheckAssetExist(path);
}

}  // namespace FrameWork
