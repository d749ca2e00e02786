/*
 * Keeps a process-wide table from type names to factories and makes behaviours from it.
 */
#include "platform/animation/StateMachineBehaviour.h"

#include <map>

namespace host {

namespace {
std::map<std::string, StateMachineBehaviour::Factory>& Factories() {
    // Built on first use, so Register also works from static initializers in other source files,
    // whatever their order.
    static std::map<std::string, StateMachineBehaviour::Factory> factories;
    return factories;
}
}  // namespace

void StateMachineBehaviour::Register(const std::string& typeName, Factory factory) {
    Factories()[typeName] = std::move(factory);
}

bool StateMachineBehaviour::IsRegistered(const std::string& typeName) {
    return Factories().count(typeName) > 0;
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(const std::string& typeName) {
    auto it = Factories().find(typeName);
    if (it == Factories().end()) return nullptr;
    auto made = it->second();
    // Set after the factory returns, so a behaviour's constructor cannot see its type name yet.
    if (made) made->m_typeName = typeName;
    return made;
}

}  // namespace host
