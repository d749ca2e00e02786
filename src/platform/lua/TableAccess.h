#pragma once
// Reading a Lua table through its reference from native code: one field, or
// every pair (key as text, value as a value; a table value comes back as a
// reference).
#include <string>
#include <utility>
#include <vector>

#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace luab {

// The field by name, as t.name reads it (metatables honoured); nil when
// the table is missing.
Value TableField(const Ref& table, const std::string& name);
// Every pair with a string, number or boolean key, keys as text, in the
// table's own order. Nothing when the reference is missing or no table.
std::vector<std::pair<std::string, Value>> TablePairs(const Ref& table);

}  // namespace luab
