#pragma once
#include <google/protobuf/message.h>

struct lua_State;

namespace pb {

// Pushes a message as a Lua table: set fields only, enums by name (numbers
// the type does not name stay numbers), repeated fields as arrays, maps as
// tables, 64-bit values exact.
class PbDecoder {
public:
    explicit PbDecoder(lua_State* L) : m_L(L) {}
    // Fills the table at `index` (absolute) with the message's fields.
    void Fill(const google::protobuf::Message& message, int index, int depth = 0);

private:
    void PushField(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor* field,
                   int element, int depth);
    lua_State* m_L;
};

}  // namespace pb
