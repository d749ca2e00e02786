#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/Asset.h"

namespace host {

class Component;
class SceneObject;

// Resolves object references inside a template or scene description: a field
// value {"ref": "Child/Sub"} names an object by its path from the root of the
// tree being built ("" or "." is the root itself).
class FieldContext {
public:
    explicit FieldContext(SceneObject* root, AssetLoader assets = {})
        : m_root(root), m_assets(std::move(assets)) {}
    SceneObject* Root() const { return m_root; }
    // An asset a field names by entry path ("meshes/body.mesh"): from the
    // bundle of the template being built, else from the built-in resources.
    // Throws std::runtime_error naming the path when there is none.
    std::shared_ptr<Asset> LoadAsset(const std::string& path, AssetKind kind) const;
    std::shared_ptr<SceneObject> ResolveObject(const nlohmann::json& value) const;
    template <class T>
    std::shared_ptr<T> ResolveComponent(const nlohmann::json& value) const;

private:
    SceneObject* m_root;
    AssetLoader m_assets;
};

// Component types by name, for templates and scenes.
class ComponentRegistry {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;
    void Register(const std::string& name, Factory factory);
    template <class T>
    void Register(const std::string& name) {
        Register(name, [] {
            auto component = std::make_shared<T>();
            component->SetFrameNotices(T::template FrameNoticesOf<T>());
            return component;
        });
        m_typeNames[typeid(T).name()] = name;
    }
    // Registered name of a C++ type, empty when unregistered.
    std::string NameOf(const std::type_info& type) const;
    bool Has(const std::string& name) const { return m_factories.count(name) > 0; }
    std::shared_ptr<Component> Create(const std::string& name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::string> m_typeNames;
};

}  // namespace host

#include "platform/host/SceneObject.h"

namespace host {
template <class T>
std::shared_ptr<T> FieldContext::ResolveComponent(const nlohmann::json& value) const {
    auto object = ResolveObject(value);
    return object ? object->GetComponent<T>() : nullptr;
}
}  // namespace host
