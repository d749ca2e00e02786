/*
 * Exposes protocol buffer encoding, decoding and type inspection to Lua as a module table. A call
 * to a module function enters through Guarded, checks its arguments with helpers that throw, and
 * works on the PbRegistry of the Lua state, which holds the loaded descriptors, the field plans
 * and a reused output buffer. Encode and Decode turn a type name into a descriptor and hand it on
 * to PbEncoder or PbDecoder. The listing functions copy descriptor data into Lua rows and return a
 * closure that walks them. Descriptors must be loaded before a type name can be found.
 */
#include <lua.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "pb/LuaPb.h"
#include "pb/PbDecoder.h"
#include "pb/PbEncoder.h"
#include "pb/PbError.h"
#include "pb/PbInt64.h"
#include "pb/PbRegistry.h"

namespace pb {

namespace {
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

// Numbers are refused too, although lua_tolstring would convert them. The length is taken from
// Lua, so binary data with zero bytes arrives whole.
std::string StringArg(lua_State* L, int index, const char* what) {
    if (lua_type(L, index) != LUA_TSTRING)
        throw PbError(std::string("bad argument #") + std::to_string(index) + " (" + what +
                      " expected, got " + luaL_typename(L, index) + ")");
    size_t size = 0;
    const char* data = lua_tolstring(L, index, &size);
    return std::string(data, size);
}

// Tries the last type found first, which compares bytes in place and builds no std::string.
// Otherwise FindMessage does the full lookup and remembers its result for the next call.
// `operation` is the verb phrase of the error text, as in "Failed to encode 'a.B': unknown type."
const Descriptor* MessageArg(lua_State* L, int index, const char* operation) {
    auto& registry = PbRegistry::Of(L);
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t size = 0;
        const char* data = lua_tolstring(L, index, &size);
        if (const Descriptor* type = registry.LastMessage(data, size)) return type;
    }
    const std::string name = StringArg(L, index, "type name");
    const Descriptor* type = registry.FindMessage(name);
    if (!type) throw PbError(std::string("Failed to ") + operation + " '" + name + "': unknown type.");
    return type;
}

// Runs `body`; a native failure becomes a Lua error once the body's frames
// are gone, so the VM never unwinds a native frame.
template <int (*Body)(lua_State*)>
int Guarded(lua_State* L) {
    try {
        return Body(L);
    } catch (const std::exception& error) {
        // Lua copies the text, so the message outlives the exception object, which is gone by the
        // time lua_error jumps away.
        lua_pushstring(L, error.what());
    }
    return lua_error(L);
}

// Pushes true, or false and the reason.
int AnswerLoad(lua_State* L, const std::string& bytes) {
    std::string error;
    if (PbRegistry::Of(L).Load(bytes, error)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    lua_pushstring(L, error.c_str());
    return 2;
}

int Load(lua_State* L) {
    return AnswerLoad(L, StringArg(L, 1, "string"));
}

int LoadFile(lua_State* L) {
    const std::string path = StringArg(L, 1, "file name");
    // Binary mode keeps the platform from translating line ends inside the serialized descriptors.
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened is answered with false and a reason, the same form AnswerLoad
    // uses, so a script handles both failures alike.
    if (!in) {
        lua_pushboolean(L, 0);
        lua_pushstring(L, ("Failed to read '" + path + "': cannot open the file.").c_str());
        return 2;
    }
    // Stream buffer iterators take raw bytes without skipping whitespace. An empty file gives zero
    // bytes, which parse as a set with no files.
    return AnswerLoad(L, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

int Encode(lua_State* L) {
    auto& registry = PbRegistry::Of(L);
    const Descriptor* type = MessageArg(L, 1, "encode");
    if (!lua_istable(L, 2))
        throw PbError("Failed to encode '" + type->full_name() + "': a table is expected.");
    // The registry's buffer keeps its capacity from call to call.
    std::string& bytes = registry.Scratch();
    // The bytes of the previous call, or of one that failed halfway, are still in the buffer.
    bytes.clear();
    try {
        PbEncoder(L, registry.Plans(), bytes).Encode(type, 2);
    } catch (const PbError& error) {
        // Rethrown with the full name of the outermost type, which the encoder's own message need
        // not carry.
        throw PbError("Failed to encode '" + type->full_name() + "': " + error.what() + ".");
    }
    // A protobuf message is limited to what a signed 32-bit size can express: 2147483647 bytes
    // pass, one more fails.
    if (bytes.size() > static_cast<size_t>(INT32_MAX))
        throw PbError("Failed to encode '" + type->full_name() + "': the message is too large.");
    // Lua takes its own copy, so the next call is free to overwrite the buffer.
    lua_pushlstring(L, bytes.data(), bytes.size());
    return 1;
}

int Decode(lua_State* L) {
    auto& registry = PbRegistry::Of(L);
    const Descriptor* type = MessageArg(L, 1, "decode");
    size_t size = 0;
    // A missing or nil second argument keeps this empty input, so the type is decoded from zero
    // bytes.
    const char* data = "";
    if (lua_type(L, 2) == LUA_TSTRING)
        data = lua_tolstring(L, 2, &size);
    else if (!lua_isnoneornil(L, 2))
        throw PbError("Failed to decode '" + type->full_name() + "': bytes are expected, got " +
                      luaL_typename(L, 2) + ".");
    if (size > static_cast<size_t>(INT32_MAX))
        throw PbError("Failed to decode '" + type->full_name() + "': too many bytes.");
    // A given table receives the fields only once all the bytes have read
    // well, so malformed bytes leave it as it was.
    const bool given = lua_istable(L, 3);
    // Cuts off extra arguments and pads missing ones with nil, so that the decoder's result lands
    // in a known slot: 4 when a table was given, 3 otherwise.
    lua_settop(L, given ? 3 : 2);
    const int fresh = lua_gettop(L) + 1;
    if (!PbDecoder(L, registry.Plans()).Decode(type, data, size))
        throw PbError("Failed to decode '" + type->full_name() + "': the bytes are not a valid message.");
    if (given) {
        // Copies the fresh fields over the given table. Keys that the fresh table lacks keep their
        // old values there.
        lua_pushnil(L);
        while (lua_next(L, fresh) != 0) {
            // lua_next needs the key left on the stack for its next step. The stack goes from key,
            // value to key, key, value, and lua_rawset then consumes the upper two. The raw store
            // also bypasses any __newindex of the given table.
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, 3);
        }
        // Drops the fresh table, which leaves the given one on top as the return value.
        lua_settop(L, 3);
    }
    return 1;
}

int Clear(lua_State* L) {
    if (lua_isnoneornil(L, 1))
        PbRegistry::Of(L).Clear();
    else
        PbRegistry::Of(L).Clear(StringArg(L, 1, "type name"));
    return 0;
}

// Iterates the rows of the array at upvalue 1, each unpacked into values.
int NextRow(lua_State* L) {
    // Upvalue 2 holds the index of the row returned last. It starts at 0, so the first call reads
    // row 1 and stores 1 back.
    const int i = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2))) + 1;
    lua_pushinteger(L, i);
    lua_replace(L, lua_upvalueindex(2));
    lua_rawgeti(L, lua_upvalueindex(1), i);
    // Past the last row the array yields nil, and returning no values ends a generic for loop.
    if (!lua_istable(L, -1)) return 0;
    const int row = lua_gettop(L);
    const int n = static_cast<int>(lua_objlen(L, row));
    // The rows made in Types and Fields hold at most five values, which fits the stack space Lua
    // guarantees to a C function.
    for (int k = 1; k <= n; ++k) lua_rawgeti(L, row, k);
    return n;
}

// Expects the array of rows on top of the stack. The closure takes it and the starting index 0 as
// upvalues, so one value replaces the array.
void PushIterator(lua_State* L) {
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, &NextRow, 2);
}

int TypeInfo(lua_State* L) {
    // Normalized once here, so "a.B" and ".a.B" both report ".a.B" below.
    const std::string name = PbRegistry::Normalize(StringArg(L, 1, "type name"));
    auto& registry = PbRegistry::Of(L);
    const google::protobuf::Descriptor* message = registry.FindMessage(name);
    const google::protobuf::EnumDescriptor* enumType = message ? nullptr : registry.FindEnum(name);
    // An unknown type gives no results instead of an error, so scripts can use this call to test
    // whether a type exists.
    if (!message && !enumType) return 0;
    lua_pushstring(L, ("." + name).c_str());
    lua_pushstring(L, message ? message->name().c_str() : enumType->name().c_str());
    lua_pushstring(L, message ? (message->options().map_entry() ? "map" : "message") : "enum");
    return 3;
}

// All rows are built before the iterator is returned, so loading or clearing types inside the loop
// does not disturb it.
int Types(lua_State* L) {
    const auto types = PbRegistry::Of(L).Types();
    lua_createtable(L, static_cast<int>(types.size()), 0);
    int i = 0;
    for (const auto& [name, isEnum] : types) {
        lua_createtable(L, 3, 0);
        lua_pushstring(L, ("." + name).c_str());
        lua_rawseti(L, -2, 1);
        // The short name is what follows the last dot: in "a.b.C" the dot is at 3 and the text
        // from 4 on is "C". A name without a package is used whole.
        const auto dot = name.rfind('.');
        lua_pushstring(L, dot == std::string::npos ? name.c_str() : name.c_str() + dot + 1);
        lua_rawseti(L, -2, 2);
        lua_pushstring(L, isEnum ? "enum" : "message");
        lua_rawseti(L, -2, 3);
        lua_rawseti(L, -2, ++i);
    }
    PushIterator(L);
    return 1;
}

const char* LabelName(const FieldDescriptor* field) {
    // Has to come before the repeated test, because a map field is also a repeated field of entry
    // messages.
    if (field->is_map()) return "map";
    if (field->is_repeated()) return "repeated";
    return field->is_required() ? "required" : "optional";
}

int Fields(lua_State* L) {
    const Descriptor* type = MessageArg(L, 1, "list the fields of");
    lua_createtable(L, type->field_count(), 0);
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* field = type->field(i);
        lua_createtable(L, 5, 0);
        lua_pushstring(L, field->name().c_str());
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, field->number());
        lua_rawseti(L, -2, 2);
        // Message and enum fields report their type's full name with a leading dot, which
        // MessageArg and FindEnum accept back. Other fields report the scalar keyword, such as
        // "int32".
        if (field->message_type())
            lua_pushstring(L, ("." + field->message_type()->full_name()).c_str());
        else if (field->enum_type())
            lua_pushstring(L, ("." + field->enum_type()->full_name()).c_str());
        else
            lua_pushstring(L, field->type_name());
        lua_rawseti(L, -2, 3);
        PbDecoder::PushDefault(L, field);
        lua_rawseti(L, -2, 4);
        lua_pushstring(L, LabelName(field));
        lua_rawseti(L, -2, 5);
        lua_rawseti(L, -2, i + 1);
    }
    PushIterator(L);
    return 1;
}

int Enum(lua_State* L) {
    const std::string name = StringArg(L, 1, "enum type name");
    const auto* type = PbRegistry::Of(L).FindEnum(name);
    if (!type) throw PbError("Failed to look up enum '" + name + "': unknown type.");
    if (lua_type(L, 2) == LUA_TSTRING) {
        const auto* value = type->FindValueByName(lua_tostring(L, 2));
        if (!value) return 0;
        lua_pushnumber(L, value->number());
        return 1;
    }
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const double d = lua_tonumber(L, 2);
        // Written as a negated range test so that NaN is refused as well. Converting a double
        // outside the int range would be undefined.
        if (!(d >= -2147483648.0 && d <= 2147483647.0)) return 0;
        const auto* value = type->FindValueByNumber(static_cast<int>(d));
        // Catches fractions: 1.5 is cut to 1 and may find a value, but 1 differs from 1.5, so
        // nothing is returned.
        if (!value || value->number() != d) return 0;
        lua_pushstring(L, value->name().c_str());
        return 1;
    }
    throw PbError("bad argument #2 (enum name or number expected, got " + std::string(luaL_typename(L, 2)) +
                  ")");
}

int Defaults(lua_State* L) {
    const Descriptor* type = MessageArg(L, 1, "list the defaults of");
    lua_createtable(L, 0, type->field_count());
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* field = type->field(i);
        // Arrays, maps and submessages have no scalar default. Members of a oneof are not skipped
        // and appear with theirs.
        if (field->is_repeated() || field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) continue;
        lua_pushstring(L, field->name().c_str());
        PbDecoder::PushDefault(L, field);
        lua_rawset(L, -3);
    }
    return 1;
}

// Each entry goes through Guarded, since the bodies report failure by throwing. The null name at
// the end stops the loop in Open.
const luaL_Reg kFunctions[] = {{"load", &Guarded<Load>},
                               {"loadfile", &Guarded<LoadFile>},
                               {"encode", &Guarded<Encode>},
                               {"decode", &Guarded<Decode>},
                               {"clear", &Guarded<Clear>},
                               {"type", &Guarded<TypeInfo>},
                               {"types", &Guarded<Types>},
                               {"fields", &Guarded<Fields>},
                               {"enum", &Guarded<Enum>},
                               {"defaults", &Guarded<Defaults>},
                               {nullptr, nullptr}};

int Open(lua_State* L) {
    PbRegistry::Of(L);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L, -1, "pb");
    // A table already registered under this name is returned as it is, so opening the module twice
    // gives the same table.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        for (const luaL_Reg* f = kFunctions; f->name; ++f) {
            lua_pushcfunction(L, f->func);
            lua_setfield(L, -2, f->name);
        }
        // lua_setfield pops its value, so a copy is stored and the module table itself stays on
        // the stack.
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, "pb");
    }
    // Removes the table of loaded modules from beneath the module table, leaving the latter as the
    // result.
    lua_remove(L, -2);
    return 1;
}
}  // namespace

}  // namespace pb

// C linkage keeps the symbol unmangled, because require("pb") looks for exactly this name in the
// library.
extern "C" int luaopen_pb(lua_State* L) {
    return pb::Guarded<pb::Open>(L);
}
