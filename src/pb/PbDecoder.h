#pragma once
#include <cstddef>
#include <cstdint>

#include "pb/PbPlan.h"

struct lua_State;

namespace pb {

// Reads wire-format bytes into a Lua table as libprotobuf would parse them:
// set fields only (a field without presence at its default is not set),
// enums by name (numbers an open enum does not name stay numbers), repeated
// fields as arrays, maps as tables, 64-bit values exact, unknown fields
// skipped. Malformed bytes (cut short, bad wire types, invalid UTF-8 where
// text must be UTF-8, nesting past the limit) make Decode answer false.
class PbDecoder {
public:
    PbDecoder(lua_State* L, PbPlans& plans) : m_L(L), m_plans(plans) {}
    // Pushes a new table with the message's fields, or answers false (and
    // pushes nothing) when the bytes are malformed.
    bool Decode(const google::protobuf::Descriptor* type, const char* data, size_t size);

    // Pushes a field's default: enums by name; nil for messages and repeated.
    static void PushDefault(lua_State* L, const google::protobuf::FieldDescriptor* field);

private:
    // Answers the position after the message (after its end-group tag when
    // `group` is its number), or null when the bytes are malformed.
    const char* Message(const PbMessagePlan& plan, const char* p, const char* end, int table, int depth,
                        uint32_t group);
    // Pushes one value of `field` and answers the position after it; `set`
    // is 0 when nothing was pushed (a closed enum's unnamed number), 1 for a
    // value, 2 for a value at the type's zero.
    const char* Scalar(const PbFieldPlan& field, const char* p, const char* end, int& set);
    const char* MapEntry(const PbFieldPlan& field, const char* p, const char* end, int map, int depth);
    const char* Skip(uint32_t tag, const char* p, const char* end, int depth);
    void ClearOtherMembers(const PbMessagePlan& plan, const PbFieldPlan& field, int table);

    lua_State* m_L;
    PbPlans& m_plans;
    int m_names = 0;
};

}  // namespace pb
