/*
 * Installs every registered delegate type into a state, in the order added.
 */
#include "platform/lua/DelegateFactory.h"

namespace luab {

void DelegateFactory::Init(State& state) const {
    for (const auto& entry : m_entries) {
        // Splits at the last dot: "A.B.Done" gives module "A.B" and name "Done", while "Done"
        // alone gives an empty module.
        const auto dot = entry.path.rfind('.');
        const std::string module = dot == std::string::npos ? std::string() : entry.path.substr(0, dot);
        const std::string name = dot == std::string::npos ? entry.path : entry.path.substr(dot + 1);
        entry.install(state, module, name);
    }
}

std::vector<std::string> DelegateFactory::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : m_entries) names.push_back(entry.path);
    return names;
}

}  // namespace luab
