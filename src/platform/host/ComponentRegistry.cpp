#include "platform/host/ComponentRegistry.h"

#include "platform/host/Host.h"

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

void ComponentRegistry::Register(const std::string& name, Factory factory) { m_factories[name] = std::move(factory); }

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
