/*
 * Turns a Lua table into protobuf wire bytes appended to the caller's string. Encode pushes the
 * field-name table and starts Message, which walks the type's plan in output order and hands each
 * value found to Field. Field splits up arrays and maps, and Value checks and writes a single
 * item, going back into Message for a submessage. Bytes land at m_length, while the string is
 * grown ahead of it and cut to the real length when Encode ends. Submessages, packed arrays and
 * map entries start with a one-byte length placeholder that is corrected once their size is known.
 */
#include "pb/PbEncoder.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

#include "pb/PbError.h"
#include "pb/PbInt64.h"

namespace pb {

namespace {
using google::protobuf::FieldDescriptor;

// The outermost message has depth 0, so 100 levels below it pass and the next one throws.
constexpr int kMaxDepth = 100;
constexpr size_t kLookupEveryField = 8;

// Compares bits, not values: -0.0 equals 0.0 but has its sign bit set, so it counts as non-zero
// and is written even for a field without presence.
template <typename T>
bool ZeroBits(T value) {
    T zero{};
    return std::memcmp(&value, &zero, sizeof(T)) == 0;
}
}  // namespace

std::string PbEncoder::Path::Text() const {
    // Recursing into the parent first puts the outermost name in front. With a parent reading "a",
    // field b and element 3 give "a.b[3]"; a map entry's part comes last, as in "a.b key".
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

[[gnu::always_inline]] inline double PbEncoder::Integral(const Path& path, int index, int type, double low,
                                                         double high) const {
    // The caller passes the raw Lua type because lua_tonumber would also convert a string such as
    // "5", which is refused here.
    if (type != LUA_TNUMBER) Fail(path, "an integer", index);
    const double d = lua_tonumber(m_L, index);
    // In range first, so the cast is defined and tells a fraction.
    if (!(d >= low && d <= high) || static_cast<double>(static_cast<int64_t>(d)) != d)
        Fail(path, "an integer in range", index);
    return d;
}

[[gnu::always_inline]] inline char* PbEncoder::Room(size_t n) {
    // Growing to at least double keeps reallocations rare over many small writes. The resize can
    // move the buffer, so the pointer answered holds only until the next call.
    if (m_length + n > m_out.size()) m_out.resize(std::max(m_out.size() * 2, m_length + n + 256));
    return &m_out[m_length];
}

[[gnu::always_inline]] inline void PbEncoder::Varint(uint64_t value) {
    // Ten bytes are enough for any 64-bit value at seven bits a byte.
    char* at = Room(10);
    if (value < 0x80) {
        *at = static_cast<char>(value);
        ++m_length;
        return;
    }
    size_t n = 0;
    // Low seven bits go first, with the top bit set on each byte but the last: 300 gives 0xAC
    // (0x2C with the top bit), then 300 >> 7 = 2 gives 0x02.
    while (value >= 0x80) {
        at[n++] = static_cast<char>(value | 0x80);
        value >>= 7;
    }
    at[n++] = static_cast<char>(value);
    m_length += n;
}

[[gnu::always_inline]] inline void PbEncoder::Fixed32(uint32_t value) {
    char* at = Room(4);
    // Shifting out the lowest byte first gives the wire's little-endian order whatever the host's
    // byte order is.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(value >> (8 * i));
    m_length += 4;
}

[[gnu::always_inline]] inline void PbEncoder::Fixed64(uint64_t value) {
    char* at = Room(8);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<char>(value >> (8 * i));
    m_length += 8;
}

void PbEncoder::Bytes(const char* data, size_t size) {
    if (size != 0) std::memcpy(Room(size), data, size);
    m_length += size;
}

size_t PbEncoder::OpenLength() {
    *Room(1) = '\0';
    // The position is an offset, not a pointer, because writing the contents may move the buffer.
    return m_length++;
}

void PbEncoder::CloseLength(size_t at) {
    // Counts what follows the placeholder byte, which is itself left out.
    uint64_t length = m_length - at - 1;
    if (length < 0x80) {
        m_out[at] = static_cast<char>(length);
        return;
    }
    // A length of 128 or more needs a wider varint than the one byte reserved. For 300 the width
    // is 2, so the contents move up by one byte and 0xAC 0x02 fills the gap.
    size_t width = 1;
    for (uint64_t rest = length >> 7; rest != 0; rest >>= 7) ++width;
    // Room measures from m_length, so it has to run before m_length is raised, and before
    // addresses into m_out are taken for the move.
    Room(width - 1);
    // Source and destination overlap, which memcpy does not allow.
    std::memmove(&m_out[at + width], &m_out[at + 1], static_cast<size_t>(length));
    m_length += width - 1;
    for (size_t i = 0; i < width; ++i, length >>= 7)
        m_out[at + i] = static_cast<char>((length & 0x7f) | (i + 1 < width ? 0x80 : 0));
}

void PbEncoder::Encode(const google::protobuf::Descriptor* type, int index) {
    // Made absolute because the names table pushed below shifts relative indices: with five values
    // on the stack, -1 becomes 5.
    if (index < 0) index = lua_gettop(m_L) + index + 1;
    const PbMessagePlan& plan = m_plans.Of(m_L, type);
    PbPlans::PushNames(m_L);
    m_names = lua_gettop(m_L);
    // Starting at the current size keeps what the string already holds.
    m_length = m_out.size();
    m_present.clear();  // what a failed call left
    Message(plan, index, 0, nullptr);
    // Cuts off the spare room that Room added past the last byte written.
    m_out.resize(m_length);
    lua_pop(m_L, 1);
}

void PbEncoder::Message(const PbMessagePlan& plan, int index, int depth, const Path* path) {
    if (depth > kMaxDepth)
        throw PbError("the table nests deeper than " + std::to_string(kMaxDepth) + " messages");
    // Each level of nesting keeps its values on the Lua stack while the inner one runs, so slots
    // are reserved per level.
    if (!lua_checkstack(m_L, 8)) throw PbError("the Lua stack is exhausted");
    const size_t count = plan.fields.size();
    // A type of many fields is mostly sparse: one pass over the table's
    // keys finds the few set faster than a lookup of every field.
    const size_t present = m_present.size();
    const bool scan = count > kLookupEveryField;
    if (scan) {
        m_present.resize(present + count, 0);
        lua_pushnil(m_L);
        while (lua_next(m_L, index) != 0) {
            // The type is tested first because lua_tostring would turn a number key into a string
            // in place and confuse lua_next.
            if (lua_type(m_L, -2) == LUA_TSTRING) {
                const int field = plan.Lookup(lua_tostring(m_L, -2));
                if (field >= 0) m_present[present + static_cast<size_t>(field)] = 1;
            }
            lua_pop(m_L, 1);
        }
    }
    for (const int i : plan.order) {
        // With 40 fields and three of them in the table, the other 37 are passed over here without
        // a Lua lookup.
        if (scan && !m_present[present + static_cast<size_t>(i)]) continue;
        const PbFieldPlan& field = plan.fields[static_cast<size_t>(i)];
        lua_rawgeti(m_L, m_names, field.name);
        lua_rawget(m_L, index);
        const int value = lua_gettop(m_L);
        if (!lua_isnil(m_L, value)) {
            const Path fieldPath{path, field.descriptor};
            bool superseded = false;
            if (field.oneof >= 0) {
                // Of two members set, the later declared one is the message's.
                for (const int other : plan.oneofs[static_cast<size_t>(field.oneof)]) {
                    // If members 2 and 5 are both set, member 2 finds 5 and its bytes are dropped
                    // below; member 5 finds no later one and stays.
                    if (other <= i) continue;
                    lua_rawgeti(m_L, m_names, plan.fields[static_cast<size_t>(other)].name);
                    lua_rawget(m_L, index);
                    superseded = superseded || !lua_isnil(m_L, -1);
                    lua_pop(m_L, 1);
                }
            }
            const size_t mark = m_length;
            Field(field, value, depth, fieldPath);
            if (superseded) m_length = mark;  // checked all the same
        }
        lua_settop(m_L, value - 1);
    }
    // Gives back this message's marks, so the enclosing message finds the vector at the size it
    // left.
    m_present.resize(present);
}

void PbEncoder::Field(const PbFieldPlan& field, int value, int depth, const Path& path) {
    if (field.shape == PbFieldPlan::Shape::kMap) {
        MapEntries(field, value, depth, path);
        return;
    }
    if (field.shape == PbFieldPlan::Shape::kSingle) {
        // A field without presence is left out at its default; one with presence is written even
        // at zero, since being set carries meaning.
        Value(field, value, depth, path, true, !field.presence);
        return;
    }
    if (!lua_istable(m_L, value)) Fail(path, "a table", value);
    const int n = static_cast<int>(lua_objlen(m_L, value));
    // An empty array writes nothing at all, not even a packed field's tag and zero length.
    if (n == 0) return;
    size_t length = 0;
    if (field.packed) {
        Tag(field.number, 2);
        length = OpenLength();
    }
    // Copies the parent and field instead of linking to `path`, so the field's name appears once
    // in the text, followed by the element number.
    Path elementPath{path.parent, path.field};
    for (int k = 1; k <= n; ++k) {
        lua_rawgeti(m_L, value, k);
        const int element = lua_gettop(m_L);
        if (!field.packed || !PackedNumber(field, element)) {
            // Set only on the slower route, as the fast one raises no errors. A nil inside the
            // array also comes this way and is refused by Value.
            elementPath.element = k;
            Value(field, element, depth, elementPath, !field.packed, false);
        }
        lua_pop(m_L, 1);
    }
    if (field.packed) CloseLength(length);
}

bool PbEncoder::PackedNumber(const PbFieldPlan& field, int index) {
    // Nothing is written before an answer of false, so Value can start on the same element afresh
    // and either encode it or raise the error.
    if (lua_type(m_L, index) != LUA_TNUMBER) return false;
    const double d = lua_tonumber(m_L, index);
    switch (field.type) {
        case FieldDescriptor::TYPE_INT32:
        case FieldDescriptor::TYPE_SINT32: {
            // The range test comes before the cast, which is undefined for values that do not fit;
            // written in this negated form it also turns away NaN.
            if (!(d >= -2147483648.0 && d <= 2147483647.0)) return false;
            const auto v = static_cast<int32_t>(d);
            if (static_cast<double>(v) != d) return false;
            if (field.type == FieldDescriptor::TYPE_INT32)
                Varint(static_cast<uint64_t>(static_cast<int64_t>(v)));
            else
                Varint((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31));
            return true;
        }
        case FieldDescriptor::TYPE_UINT32: {
            if (!(d >= 0.0 && d <= 4294967295.0)) return false;
            const auto v = static_cast<uint32_t>(d);
            if (static_cast<double>(v) != d) return false;
            Varint(v);
            return true;
        }
        case FieldDescriptor::TYPE_DOUBLE: {
            uint64_t bits = 0;
            std::memcpy(&bits, &d, sizeof(bits));
            Fixed64(bits);
            return true;
        }
        // Other element types, such as bool, float and enums, go through Value.
        default:
            return false;
    }
}

void PbEncoder::MapEntries(const PbFieldPlan& field, int index, int depth, const Path& path) {
    if (!lua_istable(m_L, index)) Fail(path, "a table", index);
    // A map entry is a message whose first field is the key and whose second is the value.
    const PbFieldPlan& keyField = field.message->fields[0];
    const PbFieldPlan& valueField = field.message->fields[1];
    const Path keyPath{path.parent, path.field, 0, " key"};
    const Path valuePath{path.parent, path.field, 0, " value"};
    lua_pushnil(m_L);
    while (lua_next(m_L, index) != 0) {
        const int value = lua_gettop(m_L);
        lua_pushvalue(m_L, value - 1);  // a copy of the key: converting it in place would break lua_next
        Tag(field.number, 2);
        const size_t length = OpenLength();
        // Key and value are both written even at their defaults, so an entry of 0 = 0 still has
        // its two fields.
        Value(keyField, lua_gettop(m_L), depth, keyPath, true, false);
        Value(valueField, value, depth, valuePath, true, false);
        CloseLength(length);
        lua_settop(m_L, value - 1);
    }
}

void PbEncoder::Value(const PbFieldPlan& field, int index, int depth, const Path& path, bool tagged,
                      bool skipDefault) {
    const int type = lua_type(m_L, index);
    // Answers false when the value is to be left out, so a case must ask after checking the value
    // and before writing its bytes.
    const auto tag = [&](bool isDefault) {
        if (skipDefault && isDefault) return false;
        if (tagged) Tag(field.number, field.wireType);
        return true;
    };
    switch (field.type) {
        case FieldDescriptor::TYPE_INT32:
        case FieldDescriptor::TYPE_SINT32:
        case FieldDescriptor::TYPE_SFIXED32: {
            const auto v = static_cast<int32_t>(Integral(path, index, type, -2147483648.0, 2147483647.0));
            if (!tag(v == 0)) return;
            // SINT32 is zigzag coded to keep small negatives short: -1 becomes 1, 1 becomes 2, -2
            // becomes 3. INT32 is sign-extended to 64 bits instead, so a negative number takes ten
            // bytes.
            if (field.type == FieldDescriptor::TYPE_SFIXED32)
                Fixed32(static_cast<uint32_t>(v));
            else if (field.type == FieldDescriptor::TYPE_SINT32)
                Varint((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31));
            else
                Varint(static_cast<uint64_t>(static_cast<int64_t>(v)));
            return;
        }
        case FieldDescriptor::TYPE_UINT32:
        case FieldDescriptor::TYPE_FIXED32: {
            const auto v = static_cast<uint32_t>(Integral(path, index, type, 0.0, 4294967295.0));
            if (!tag(v == 0)) return;
            field.type == FieldDescriptor::TYPE_FIXED32 ? Fixed32(v) : Varint(v);
            return;
        }
        case FieldDescriptor::TYPE_INT64:
        case FieldDescriptor::TYPE_SINT64:
        case FieldDescriptor::TYPE_SFIXED64: {
            int64_t v = 0;
            if (!PbInt64::ReadSigned(m_L, index, v)) Fail(path, "a 64-bit integer", index);
            if (!tag(v == 0)) return;
            const auto bits = static_cast<uint64_t>(v);
            if (field.type == FieldDescriptor::TYPE_SFIXED64)
                Fixed64(bits);
            else if (field.type == FieldDescriptor::TYPE_SINT64)
                Varint((bits << 1) ^ static_cast<uint64_t>(v >> 63));
            else
                Varint(bits);
            return;
        }
        case FieldDescriptor::TYPE_UINT64:
        case FieldDescriptor::TYPE_FIXED64: {
            uint64_t v = 0;
            if (!PbInt64::ReadUnsigned(m_L, index, v)) Fail(path, "an unsigned 64-bit integer", index);
            if (!tag(v == 0)) return;
            field.type == FieldDescriptor::TYPE_FIXED64 ? Fixed64(v) : Varint(v);
            return;
        }
        case FieldDescriptor::TYPE_DOUBLE:
        case FieldDescriptor::TYPE_FLOAT: {
            if (type != LUA_TNUMBER) Fail(path, "a number", index);
            const double d = lua_tonumber(m_L, index);
            if (field.type == FieldDescriptor::TYPE_DOUBLE) {
                if (!tag(ZeroBits(d))) return;
                uint64_t bits = 0;
                std::memcpy(&bits, &d, sizeof(bits));
                Fixed64(bits);
            } else {
                // Narrowed before the zero test, since the float is what gets written: 1e-50
                // becomes 0 and counts as the default.
                const auto f = static_cast<float>(d);
                if (!tag(ZeroBits(f))) return;
                uint32_t bits = 0;
                std::memcpy(&bits, &f, sizeof(bits));
                Fixed32(bits);
            }
            return;
        }
        case FieldDescriptor::TYPE_BOOL: {
            if (type != LUA_TBOOLEAN) Fail(path, "a boolean", index);
            const bool b = lua_toboolean(m_L, index) != 0;
            if (tag(!b)) Varint(b ? 1 : 0);
            return;
        }
        case FieldDescriptor::TYPE_ENUM: {
            const auto* enumType = field.descriptor->enum_type();
            int number = 0;
            if (type == LUA_TSTRING) {
                const auto* value = enumType->FindValueByName(lua_tostring(m_L, index));
                if (!value)
                    throw PbError("field '" + path.Text() + "' has no enum value named '" +
                                  lua_tostring(m_L, index) + "'");
                number = value->number();
            } else if (type == LUA_TNUMBER) {
                number = static_cast<int32_t>(Integral(path, index, type, -2147483648.0, 2147483647.0));
                // Only a closed enum refuses numbers it does not name; an open one passes them
                // through.
                if (field.closedEnum && !enumType->FindValueByNumber(number))
                    throw PbError("field '" + path.Text() + "' has no enum value " + std::to_string(number));
            } else {
                Fail(path, "an enum name or number", index);
            }
            if (tag(number == 0)) Varint(static_cast<uint64_t>(static_cast<int64_t>(number)));
            return;
        }
        case FieldDescriptor::TYPE_STRING:
        case FieldDescriptor::TYPE_BYTES: {
            if (type != LUA_TSTRING) Fail(path, "a string", index);
            size_t size = 0;
            const char* data = lua_tolstring(m_L, index, &size);
            if (field.utf8 && !ValidUtf8(data, size))
                throw PbError("field '" + path.Text() + "' expects UTF-8 text (use bytes for binary data)");
            if (!tag(size == 0)) return;
            Varint(size);
            Bytes(data, size);
            return;
        }
        case FieldDescriptor::TYPE_MESSAGE: {
            if (type != LUA_TTABLE) Fail(path, "a table", index);
            // A table that is present is written even when empty, as a tag and length 0;
            // skipDefault plays no part for messages.
            Tag(field.number, 2);
            const size_t length = OpenLength();
            Message(*field.message, index, depth + 1, &path);
            CloseLength(length);
            return;
        }
        case FieldDescriptor::TYPE_GROUP: {
            if (type != LUA_TTABLE) Fail(path, "a table", index);
            // A group has no length: wire type 3 opens it and type 4 with the same field number
            // closes it, so no placeholder is needed.
            Tag(field.number, 3);
            Message(*field.message, index, depth + 1, &path);
            Tag(field.number, 4);
            return;
        }
    }
}

}  // namespace pb
