/*
 * Builds components from their registered names and resolves the object and asset references found
 * in their fields. Factories and C++ type names sit in separate maps, and a lookup that misses
 * answers null or an empty string. A missing asset instead throws, which ends the build with a
 * message naming the path.
 */
#include "platform/host/ComponentRegistry.h"

#include "platform/host/Host.h"
#include "platform/host/Resources.h"

namespace host {

std::shared_ptr<SceneObject> FieldContext::ResolveObject(const nlohmann::json& value) const {
    if (!m_root) return nullptr;
    std::string path;
    if (value.is_object() && value.contains("ref") && value["ref"].is_string())
        path = value["ref"].get<std::string>();
    else if (value.is_string())
        path = value.get<std::string>();
    else
        return nullptr;
    if (path.empty() || path == ".") return m_root->shared_from_this();
    SceneObject* found = m_root->transform().Find(path);
    return found ? found->shared_from_this() : nullptr;
}

std::shared_ptr<Asset> FieldContext::LoadAsset(const std::string& path, AssetKind kind) const {
    std::shared_ptr<Asset> asset;
    // A supplied loader is the sole source: when it answers null the call throws without trying
    // the built-in resources.
    if (m_assets) {
        asset = m_assets(path, kind);
    } else if (auto* h = Host::CurrentOrNull()) {
        size_t dot = path.find_last_of('.');
        size_t slash = path.find_last_of('/');
        // A dot counts only after the last slash: "meshes/body.mesh" is looked up as
        // "meshes/body", while "v1.2/body" is passed whole.
        bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        asset = h->BuiltIn().Load(hasExtension ? path.substr(0, dot) : path, kind);
    }
    if (!asset || asset->IsDestroyed())
        throw std::runtime_error("Failed to build '" + (m_root ? m_root->Name() : std::string()) + "': no " +
                                 AssetKindName(kind) + " asset '" + path + "'.");
    return asset;
}

void ComponentRegistry::Register(const std::string& name, Factory factory) {
    // Registering a name again replaces its earlier factory.
    m_factories[name] = std::move(factory);
}

std::shared_ptr<Component> ComponentRegistry::Create(const std::string& name) const {
    auto it = m_factories.find(name);
    if (it == m_factories.end()) return nullptr;
    return it->second();
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, factory] : m_factories) out.push_back(name);
    return out;
}

std::string ComponentRegistry::NameOf(const std::type_info& type) const {
    auto it = m_typeNames.find(type.name());
    return it == m_typeNames.end() ? std::string() : it->second;
}

}  // namespace host
