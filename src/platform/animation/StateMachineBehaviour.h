#pragma once
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace host {

class Animator;
struct AnimatorStateInfo;

// Base of the behaviours a controller's states carry. Every animator that
// runs a controller makes its own instance per state and behaviour entry, so
// a behaviour may keep per-object state in its fields.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    // Fields the controller asset gives the entry ({} when none).
    virtual void ReadFields(const nlohmann::json& /*fields*/) {}
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    // The animator drops its instances (destroyed, or given another controller).
    virtual void OnDestroy() {}

    // The registered type name this instance was made under.
    const std::string& TypeName() const { return m_typeName; }

    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
    // Process-wide, by the type name controller assets use; registering a
    // name again replaces its factory.
    static void Register(const std::string& typeName, Factory factory);
    template <class T>
    static void Register(const std::string& typeName) {
        Register(typeName, [] { return std::make_unique<T>(); });
    }
    static bool IsRegistered(const std::string& typeName);
    // Null when the name is unknown.
    static std::unique_ptr<StateMachineBehaviour> Create(const std::string& typeName);

private:
    std::string m_typeName;
};

}  // namespace host
