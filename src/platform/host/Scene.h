#pragma once
#include <memory>
#include <string>
#include <vector>

namespace host {

class SceneObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

// A loaded scene: its name and its root objects. The persistent scene holds
// the objects kept across scene loads.
class Scene {
public:
    Scene(std::string name, int handle, bool persistent = false)
        : m_name(std::move(name)), m_handle(handle), m_persistent(persistent) {}

    const std::string& Name() const { return m_name; }
    int Handle() const { return m_handle; }
    bool IsPersistent() const { return m_persistent; }
    bool IsLoaded() const { return m_loaded; }
    const std::vector<std::shared_ptr<SceneObject>>& Roots() const { return m_roots; }

private:
    friend class Host;
    friend class Transform;
    std::string m_name;
    int m_handle;
    bool m_persistent;
    bool m_loaded = true;
    std::vector<std::shared_ptr<SceneObject>> m_roots;
};

}  // namespace host
