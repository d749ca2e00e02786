#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Asset.h"
#include "platform/host/AsyncOperation.h"

typedef struct zip zip_t;

namespace host {

class AssetBundleCreateRequest;
class AssetBundleRequest;

// A content bundle: a zip archive of named assets. Assets are read on request
// and cached; Unload(true) destroys every asset loaded from it. Entry names
// are matched case-insensitively by full entry path, by file name, or by file
// name without extension.
class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // Null (and an error on the host log) when the file is missing or not a
    // readable archive.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, const std::string& name = "memory");

    // File name of the bundle (its path as loaded).
    const std::string& FilePath() const { return m_path; }
    const std::string& Name() const { return m_name; }
    bool IsUnloaded() const { return m_unloaded; }
    bool Contains(const std::string& name) const;
    std::vector<std::string> GetAllAssetNames() const;

    // Null when the bundle has no asset of that name and kind, or the asset
    // does not parse (both logged).
    std::shared_ptr<Asset> LoadAsset(const std::string& name, AssetKind kind = AssetKind::Any);
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& name);
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& name,
                                                       AssetKind kind = AssetKind::Any);
    std::vector<std::shared_ptr<Asset>> LoadAllAssets(AssetKind kind = AssetKind::Any);
    void Unload(bool unloadAllLoadedObjects);

    // Raw bytes of an entry; empty optional-like answer through `ok`.
    bool ReadEntry(const std::string& name, std::string& out);

private:
    friend class AssetBundleCreateRequest;
    AssetBundle(std::string path, zip_t* archive, std::string memory);
    static std::shared_ptr<AssetBundle> Open(const std::string& path);
    bool Index();
    const std::string* Resolve(const std::string& name) const;
    bool ReadEntry(const std::string& name, std::string& out, std::string& why);

    std::string m_path;
    std::string m_name;
    zip_t* m_archive = nullptr;
    std::string m_memory;         // backing bytes when loaded from memory
    uint64_t m_archiveBytes = 0;  // size of the archive itself
    bool m_unloaded = false;
    std::map<std::string, long long> m_entries;              // entry path -> index
    std::map<std::string, std::string> m_lookup;             // lower-case key -> entry path
    std::map<std::string, std::shared_ptr<Asset>> m_loaded;  // entry path -> asset
};

class AssetBundleCreateRequest : public AsyncOperation {
public:
    explicit AssetBundleCreateRequest(std::string path) : m_path(std::move(path)) {}
    bool Advance() override;
    std::shared_ptr<AssetBundle> assetBundle;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

class AssetBundleRequest : public AsyncOperation {
public:
    AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string name, AssetKind kind)
        : m_bundle(std::move(bundle)), m_name(std::move(name)), m_kind(kind) {}
    bool Advance() override;
    std::shared_ptr<Asset> asset;

private:
    std::shared_ptr<AssetBundle> m_bundle;
    std::string m_name;
    AssetKind m_kind;
};

template <class T>
std::shared_ptr<T> AssetBundle::LoadAsset(const std::string& name) {
    return std::dynamic_pointer_cast<T>(LoadAsset(name, T::StaticKind));
}

}  // namespace host
