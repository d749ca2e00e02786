#include "pb/PbDecoder.h"

#include <lua.hpp>

#include <vector>

#include "pb/PbError.h"
#include "pb/PbInt64.h"

namespace pb {

namespace {
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

constexpr int kMaxDepth = 100;
}  // namespace

void PbDecoder::Fill(const Message& message, int index, int depth) {
    if (depth > kMaxDepth)
        throw PbError("the message nests deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!lua_checkstack(m_L, 8)) throw PbError("the Lua stack is exhausted");
    const auto* reflection = message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    reflection->ListFields(message, &fields);
    for (const FieldDescriptor* field : fields) {
        lua_pushstring(m_L, field->name().c_str());
        if (field->is_map()) {
            const int count = reflection->FieldSize(message, field);
            lua_createtable(m_L, 0, count);
            const auto* key = field->message_type()->map_key();
            const auto* value = field->message_type()->map_value();
            for (int i = 0; i < count; ++i) {
                const Message& entry = reflection->GetRepeatedMessage(message, field, i);
                PushField(entry, key, -1, depth + 1);
                PushField(entry, value, -1, depth + 1);
                lua_rawset(m_L, -3);
            }
        } else if (field->is_repeated()) {
            const int count = reflection->FieldSize(message, field);
            lua_createtable(m_L, count, 0);
            for (int i = 0; i < count; ++i) {
                PushField(message, field, i, depth);
                lua_rawseti(m_L, -2, i + 1);
            }
        } else {
            PushField(message, field, -1, depth);
        }
        lua_rawset(m_L, index);
    }
}

void PbDecoder::PushField(const Message& message, const FieldDescriptor* field, int element, int depth) {
    const auto* r = message.GetReflection();
    const bool at = element >= 0;
    switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            lua_pushnumber(m_L,
                           at ? r->GetRepeatedInt32(message, field, element) : r->GetInt32(message, field));
            break;
        case FieldDescriptor::CPPTYPE_UINT32:
            lua_pushnumber(m_L,
                           at ? r->GetRepeatedUInt32(message, field, element) : r->GetUInt32(message, field));
            break;
        case FieldDescriptor::CPPTYPE_INT64:
            PbInt64::PushSigned(
                m_L, at ? r->GetRepeatedInt64(message, field, element) : r->GetInt64(message, field));
            break;
        case FieldDescriptor::CPPTYPE_UINT64:
            PbInt64::PushUnsigned(
                m_L, at ? r->GetRepeatedUInt64(message, field, element) : r->GetUInt64(message, field));
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            lua_pushnumber(m_L,
                           at ? r->GetRepeatedDouble(message, field, element) : r->GetDouble(message, field));
            break;
        case FieldDescriptor::CPPTYPE_FLOAT:
            lua_pushnumber(m_L,
                           at ? r->GetRepeatedFloat(message, field, element) : r->GetFloat(message, field));
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            lua_pushboolean(m_L,
                            at ? r->GetRepeatedBool(message, field, element) : r->GetBool(message, field));
            break;
        case FieldDescriptor::CPPTYPE_ENUM: {
            const int number =
                at ? r->GetRepeatedEnumValue(message, field, element) : r->GetEnumValue(message, field);
            if (const auto* value = field->enum_type()->FindValueByNumber(number))
                lua_pushstring(m_L, value->name().c_str());
            else
                lua_pushnumber(m_L, number);
            break;
        }
        case FieldDescriptor::CPPTYPE_STRING: {
            std::string scratch;
            const std::string& text = at ? r->GetRepeatedStringReference(message, field, element, &scratch)
                                         : r->GetStringReference(message, field, &scratch);
            lua_pushlstring(m_L, text.data(), text.size());
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: {
            const Message& child =
                at ? r->GetRepeatedMessage(message, field, element) : r->GetMessage(message, field);
            lua_newtable(m_L);
            Fill(child, lua_gettop(m_L), depth + 1);
            break;
        }
    }
}

}  // namespace pb
