#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/host/Asset.h"

namespace host {

class Recorder;

// Built-in resources: files below one folder shipped with the runner, plus
// entries added in memory (tests). Looked up by path without extension
// ("LogerConfig", "UI/DefaultLoginPanle").
class Resources {
public:
    Resources(std::string folder, Recorder* recorder);
    std::shared_ptr<Asset> Load(const std::string& path, AssetKind kind = AssetKind::Any);
    template <class T>
    std::shared_ptr<T> Load(const std::string& path);
    bool Has(const std::string& path, AssetKind kind = AssetKind::Any) const;
    // Adds or replaces an in-memory entry; `fileName` carries the extension.
    void Add(const std::string& fileName, std::string bytes);
    const std::string& Folder() const { return m_folder; }

private:
    bool Locate(const std::string& path, AssetKind kind, std::string& entry, std::string& bytes) const;
    std::string m_folder;
    Recorder* m_recorder;
    std::map<std::string, std::string> m_memory;  // file name -> bytes
};

template <class T>
std::shared_ptr<T> Resources::Load(const std::string& path) {
    return std::dynamic_pointer_cast<T>(Load(path, T::StaticKind));
}

}  // namespace host
