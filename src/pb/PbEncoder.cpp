#include "pb/PbEncoder.h"

#include <lua.hpp>

#include <cmath>
#include <limits>

#include "pb/PbError.h"
#include "pb/PbInt64.h"

namespace pb {

namespace {
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

constexpr int kMaxDepth = 100;

bool ValidUtf8(const char* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t code = 0;
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            code = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

bool IsOpenEnum(const FieldDescriptor* field) {
    return field->enum_type()->file()->syntax() == google::protobuf::FileDescriptor::SYNTAX_PROTO3;
}

}  // namespace

std::string PbEncoder::Path::Text() const {
    std::string out = parent ? parent->Text() : std::string();
    if (field) {
        if (!out.empty()) out += '.';
        out += field->name();
    }
    if (element > 0) {
        out += '[';
        out += std::to_string(element);
        out += ']';
    }
    out += part;
    return out;
}

void PbEncoder::Fail(const Path& path, const std::string& what, int index) const {
    throw PbError("field '" + path.Text() + "' expects " + what + ", got " + luaL_typename(m_L, index));
}

void PbEncoder::Fill(Message& message, int index) {
    if (index < 0) index = lua_gettop(m_L) + index + 1;
    FillAt(message, index, 0, nullptr);
}

void PbEncoder::FillAt(Message& message, int index, int depth, const Path* path) {
    if (depth > kMaxDepth)
        throw PbError("the table nests deeper than " + std::to_string(kMaxDepth) + " messages");
    if (!lua_checkstack(m_L, 6)) throw PbError("the Lua stack is exhausted");
    const auto* type = message.GetDescriptor();
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* field = type->field(i);
        lua_pushlstring(m_L, field->name().data(), field->name().size());
        lua_rawget(m_L, index);
        const int value = lua_gettop(m_L);
        if (!lua_isnil(m_L, value)) {
            const Path fieldPath{path, field};
            if (field->is_map()) {
                AddMapEntries(message, field, value, depth, fieldPath);
            } else if (field->is_repeated()) {
                if (!lua_istable(m_L, value)) Fail(fieldPath, "a table", value);
                const int n = static_cast<int>(lua_objlen(m_L, value));
                Path elementPath{path, field};
                for (int k = 1; k <= n; ++k) {
                    lua_rawgeti(m_L, value, k);
                    elementPath.element = k;
                    SetField(message, field, lua_gettop(m_L), depth, elementPath);
                    lua_pop(m_L, 1);
                }
            } else {
                SetField(message, field, value, depth, fieldPath);
            }
        }
        lua_settop(m_L, value - 1);
    }
}

void PbEncoder::AddMapEntries(Message& message, const FieldDescriptor* field, int index, int depth,
                              const Path& path) {
    if (!lua_istable(m_L, index)) Fail(path, "a table", index);
    const Reflection* reflection = message.GetReflection();
    const auto* entryType = field->message_type();
    const FieldDescriptor* keyField = entryType->map_key();
    const FieldDescriptor* valueField = entryType->map_value();
    lua_pushnil(m_L);
    while (lua_next(m_L, index) != 0) {
        const int value = lua_gettop(m_L);
        lua_pushvalue(m_L, value - 1);  // a copy of the key: converting it in place would break lua_next
        Message* entry = reflection->AddMessage(&message, field);
        SetField(*entry, keyField, lua_gettop(m_L), depth, Path{path.parent, path.field, 0, " key"});
        SetField(*entry, valueField, value, depth, Path{path.parent, path.field, 0, " value"});
        lua_settop(m_L, value - 1);
    }
}

void PbEncoder::SetField(Message& message, const FieldDescriptor* field, int index, int depth,
                         const Path& path) {
    const Reflection* r = message.GetReflection();
    const bool repeated = field->is_repeated();
    const int type = lua_type(m_L, index);
    auto integral = [&](double low, double high) -> double {
        if (type != LUA_TNUMBER) Fail(path, "an integer", index);
        const double d = lua_tonumber(m_L, index);
        if (!(d >= low && d <= high) || std::floor(d) != d) Fail(path, "an integer in range", index);
        return d;
    };
    switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: {
            const auto v = static_cast<int32_t>(integral(-2147483648.0, 2147483647.0));
            repeated ? r->AddInt32(&message, field, v) : r->SetInt32(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_UINT32: {
            const auto v = static_cast<uint32_t>(integral(0.0, 4294967295.0));
            repeated ? r->AddUInt32(&message, field, v) : r->SetUInt32(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_INT64: {
            int64_t v = 0;
            if (!PbInt64::ReadSigned(m_L, index, v)) Fail(path, "a 64-bit integer", index);
            repeated ? r->AddInt64(&message, field, v) : r->SetInt64(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_UINT64: {
            uint64_t v = 0;
            if (!PbInt64::ReadUnsigned(m_L, index, v)) Fail(path, "an unsigned 64-bit integer", index);
            repeated ? r->AddUInt64(&message, field, v) : r->SetUInt64(&message, field, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_DOUBLE:
        case FieldDescriptor::CPPTYPE_FLOAT: {
            if (type != LUA_TNUMBER) Fail(path, "a number", index);
            const double d = lua_tonumber(m_L, index);
            if (field->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE)
                repeated ? r->AddDouble(&message, field, d) : r->SetDouble(&message, field, d);
            else
                repeated ? r->AddFloat(&message, field, static_cast<float>(d))
                         : r->SetFloat(&message, field, static_cast<float>(d));
            break;
        }
        case FieldDescriptor::CPPTYPE_BOOL: {
            if (type != LUA_TBOOLEAN) Fail(path, "a boolean", index);
            const bool b = lua_toboolean(m_L, index) != 0;
            repeated ? r->AddBool(&message, field, b) : r->SetBool(&message, field, b);
            break;
        }
        case FieldDescriptor::CPPTYPE_ENUM: {
            const auto* enumType = field->enum_type();
            int number = 0;
            if (type == LUA_TSTRING) {
                const auto* value = enumType->FindValueByName(lua_tostring(m_L, index));
                if (!value)
                    throw PbError("field '" + path.Text() + "' has no enum value named '" +
                                  lua_tostring(m_L, index) + "'");
                number = value->number();
            } else if (type == LUA_TNUMBER) {
                number = static_cast<int32_t>(integral(-2147483648.0, 2147483647.0));
                if (!IsOpenEnum(field) && !enumType->FindValueByNumber(number))
                    throw PbError("field '" + path.Text() + "' has no enum value " + std::to_string(number));
            } else {
                Fail(path, "an enum name or number", index);
            }
            repeated ? r->AddEnumValue(&message, field, number) : r->SetEnumValue(&message, field, number);
            break;
        }
        case FieldDescriptor::CPPTYPE_STRING: {
            if (type != LUA_TSTRING) Fail(path, "a string", index);
            size_t size = 0;
            const char* data = lua_tolstring(m_L, index, &size);
            if (field->type() == FieldDescriptor::TYPE_STRING &&
                field->file()->syntax() == google::protobuf::FileDescriptor::SYNTAX_PROTO3 &&
                !ValidUtf8(data, size))
                throw PbError("field '" + path.Text() + "' expects UTF-8 text (use bytes for binary data)");
            std::string text(data, size);
            repeated ? r->AddString(&message, field, std::move(text))
                     : r->SetString(&message, field, std::move(text));
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: {
            if (type != LUA_TTABLE) Fail(path, "a table", index);
            Message* child = repeated ? r->AddMessage(&message, field) : r->MutableMessage(&message, field);
            FillAt(*child, index, depth + 1, &path);
            break;
        }
    }
}

}  // namespace pb
