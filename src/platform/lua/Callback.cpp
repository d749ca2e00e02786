/*
 * Calls a script function; with a target, arguments (1, 2) become (target, 1, 2).
 */
#include "platform/lua/Callback.h"

namespace luab {

std::vector<Value> Callback::Call(std::vector<Value> args) const {
    if (!m_function.IsPresent()) return {};
    if (m_target.IsPresent()) args.insert(args.begin(), Value(m_target));
    return m_function.Call(args);
}

}  // namespace luab
