/*
 * Turns one serialized protobuf message into a Lua table, reading the wire bytes against per-type
 * field plans without building a message object. Decode prepares the stack and calls Message,
 * which loops over the tags and passes each value to Scalar, MapEntry, Skip or a nested Message.
 * Each step works within a limit and answers where reading goes on, or null for malformed input; a
 * null travels up to Decode, which drops the half-built table. Values pass between the methods on
 * the Lua stack, so what a method leaves there is part of its contract.
 */
#include "pb/PbDecoder.h"

#include <lua.hpp>

#include <cstring>

#include "pb/PbError.h"
#include "pb/PbInt64.h"

namespace pb {

namespace {
using google::protobuf::FieldDescriptor;

// libprotobuf's parse limit: the top message and 100 levels below it, map
// entries and groups counted.
constexpr int kMaxDepth = 100;

// Seven bits per byte, lowest group first, with the top bit saying that more follow: AC 02 gives
// 0x2C + (2 << 7) = 300. `out` is written on success only.
const char* ReadVarint(const char* p, const char* end, uint64_t& out) {
    uint64_t value = 0;
    for (int i = 0; i < 10 && p < end; ++i) {
        const auto byte = static_cast<uint8_t>(*p++);
        value |= static_cast<uint64_t>(byte & 0x7f) << (7 * i);  // bits past 64 drop, as libprotobuf's do
        if (byte < 0x80) {
            out = value;
            return p;
        }
    }
    return nullptr;  // cut short, or more than ten bytes
}

// Tags and lengths take at most five bytes.
const char* ReadVarint32(const char* p, const char* end, uint32_t& out) {
    // Held in 64 bits because five groups of seven make 35: a value above 32 bits is refused below
    // instead of being cut down to a wrong tag or length.
    uint64_t value = 0;
    for (int shift = 0; shift < 35 && p < end; shift += 7) {
        const auto byte = static_cast<uint8_t>(*p++);
        value |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if (byte < 0x80) {
            if (value > 0xffffffffu) return nullptr;
            out = static_cast<uint32_t>(value);
            return p;
        }
    }
    return nullptr;
}

// A length-delimited run: answers its start and sets `runEnd`.
const char* ReadRun(const char* p, const char* end, const char*& runEnd) {
    uint32_t length = 0;
    p = ReadVarint32(p, end, length);
    // The length is compared with the bytes left before `runEnd` is formed, so a huge length
    // cannot carry it past `end`. Length 0 is valid and gives an empty run.
    if (!p || length > static_cast<size_t>(end - p)) return nullptr;
    runEnd = p + length;
    return p;
}

// Assembles the little-endian bytes by shifting, so the result does not depend on the host's byte
// order: 01 02 00 00 gives 513. Needs p <= end, as the difference is compared unsigned.
template <typename T>
const char* ReadFixed(const char* p, const char* end, T& out) {
    if (static_cast<size_t>(end - p) < sizeof(T)) return nullptr;
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    if constexpr (sizeof(T) == 4) {
        // Narrowed first: copying four bytes straight out of the 64-bit value would take the wrong
        // half on a big-endian host.
        const auto narrow = static_cast<uint32_t>(bits);
        std::memcpy(&out, &narrow, sizeof(T));
    } else {
        std::memcpy(&out, &bits, sizeof(T));
    }
    return p + sizeof(T);
}

bool IsMessage(const PbFieldPlan& field) {
    return field.type == FieldDescriptor::TYPE_MESSAGE || field.type == FieldDescriptor::TYPE_GROUP;
}
}  // namespace

// Pushes one value whatever the field, so MapEntry can rely on the slot being there. The forms
// match those Scalar pushes for values from the wire, an enum as its name for example; repeated
// and message fields have no scalar default and give nil.
void PbDecoder::PushDefault(lua_State* L, const FieldDescriptor* field) {
    if (field->is_repeated() || field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE) {
        lua_pushnil(L);
        return;
    }
    switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            lua_pushnumber(L, field->default_value_int32());
            break;
        case FieldDescriptor::CPPTYPE_UINT32:
            lua_pushnumber(L, field->default_value_uint32());
            break;
        case FieldDescriptor::CPPTYPE_INT64:
            PbInt64::PushSigned(L, field->default_value_int64());
            break;
        case FieldDescriptor::CPPTYPE_UINT64:
            PbInt64::PushUnsigned(L, field->default_value_uint64());
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            lua_pushnumber(L, field->default_value_double());
            break;
        case FieldDescriptor::CPPTYPE_FLOAT:
            lua_pushnumber(L, field->default_value_float());
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            lua_pushboolean(L, field->default_value_bool());
            break;
        case FieldDescriptor::CPPTYPE_ENUM:
            lua_pushstring(L, field->default_value_enum()->name().c_str());
            break;
        case FieldDescriptor::CPPTYPE_STRING: {
            const std::string& text = field->default_value_string();
            // Pushed with its length, since a bytes default may contain zero bytes.
            lua_pushlstring(L, text.data(), text.size());
            break;
        }
        default:
            lua_pushnil(L);
            break;
    }
}

// On success one value is left on the Lua stack, the message table; on failure nothing is. While
// decoding, the names table sits directly above the message table, which is why `m_names - 1` is
// the message.
bool PbDecoder::Decode(const google::protobuf::Descriptor* type, const char* data, size_t size) {
    const PbMessagePlan& plan = m_plans.Of(m_L, type);
    // Sized by what the last message of this type set, which spares rehashing when messages of a
    // type look alike. It is a hint and limits nothing.
    lua_createtable(m_L, 0, plan.lastCount);
    PbPlans::PushNames(m_L);
    m_names = lua_gettop(m_L);
    const char* end = Message(plan, data, data + size, m_names - 1, 0, 0);
    // On failure this also removes whatever the inner levels left on the stack when they returned
    // early.
    lua_settop(m_L, end ? m_names - 1 : m_names - 2);
    return end != nullptr;
}

// The last oneof member on the wire wins, so setting one removes its siblings. `field.oneof` is
// used as an index and must not be negative; both callers check it. Assigning nil to a key that is
// absent leaves the table as it was.
void PbDecoder::ClearOtherMembers(const PbMessagePlan& plan, const PbFieldPlan& field, int table) {
    for (const int other : plan.oneofs[static_cast<size_t>(field.oneof)]) {
        const PbFieldPlan& member = plan.fields[static_cast<size_t>(other)];
        if (&member == &field) continue;
        lua_rawgeti(m_L, m_names, member.name);
        lua_pushnil(m_L);
        lua_rawset(m_L, table);
    }
}

// Decodes fields into the table at stack index `table` up to `end` or, when `group` is not 0, up
// to the end-group tag with that number. Fields already in the table stay and are merged with, so
// a message sent in several pieces comes together. On success the stack is back at its entry
// height; on failure it is left as it is for Decode to reset.
const char* PbDecoder::Message(const PbMessagePlan& plan, const char* p, const char* end, int table,
                               int depth, uint32_t group) {
    // Requested at each level, since the outer levels keep their slots in use while a nested
    // message decodes.
    if (!lua_checkstack(m_L, 12)) throw PbError("the Lua stack is exhausted");
    const int base = lua_gettop(m_L);
    // The array (or map) of the repeated field last seen sits at `open`, so
    // a run of its elements appends without looking it up again.
    const int open = base + 1;
    // A new one joins the message with its first element: no element, no
    // field, as libprotobuf lists them.
    const PbFieldPlan* openField = nullptr;
    int openCount = 0;
    bool openStored = false;
    int fieldsSet = 0;
    // Makes `field` the open one, with its table at `open`. If the message already holds that
    // table, because other fields came in between or a message is being merged, appending goes on
    // after its last element. For a map the count serves only as a size hint.
    const auto openArray = [&](const PbFieldPlan& field) {
        if (openField == &field) return;
        // The count reached becomes the size hint for the next table of the field being left. If
        // that table never got an element, it was not stored and goes with the stack reset below.
        if (openField) openField->lastCount = openCount;
        lua_settop(m_L, base);
        lua_rawgeti(m_L, m_names, field.name);
        lua_rawget(m_L, table);
        openStored = lua_istable(m_L, open);
        if (openStored) {
            openCount = static_cast<int>(lua_objlen(m_L, open));
        } else {
            lua_pop(m_L, 1);
            if (field.shape == PbFieldPlan::Shape::kMap)
                lua_createtable(m_L, 0, field.lastCount);
            else
                lua_createtable(m_L, field.lastCount, 0);
            openCount = 0;
        }
        openField = &field;
    };
    // Needed for the first element only: afterwards the message and the stack slot refer to the
    // same table, so later appends show up in both.
    const auto store = [&] {
        if (openStored) return;
        lua_rawgeti(m_L, m_names, openField->name);
        lua_pushvalue(m_L, open);
        lua_rawset(m_L, table);
        openStored = true;
        ++fieldsSet;
    };
    // Appends the value on top to the open array.
    const auto append = [&] {
        lua_rawseti(m_L, open, ++openCount);
        store();
    };
    // A message value: merged into the table at `child`.
    const auto nested = [&](const PbFieldPlan& field, const char* at, uint32_t wireType,
                            int child) -> const char* {
        // Checked before descending: a message at depth 100 may hold scalars but no further
        // message.
        if (depth + 1 > kMaxDepth) return nullptr;
        // A group carries no length, so it gets the enclosing limit and its own number and ends at
        // its closing tag. A length-delimited message gets its run as the limit instead.
        if (wireType == 3) return Message(*field.message, at, end, child, depth + 1, field.number);
        const char* runEnd = nullptr;
        at = ReadRun(at, end, runEnd);
        if (!at || !Message(*field.message, at, runEnd, child, depth + 1, 0)) return nullptr;
        return runEnd;
    };
    // Between rounds the stack holds at most the open table above `base`. A branch must pop
    // whatever else it pushed, or a long message would outgrow the slots reserved above.
    while (p < end) {
        uint32_t tag = 0;
        p = ReadVarint32(p, end, tag);
        if (!p) return nullptr;
        // The number sits above three bits of wire type: tag 0x12 is number 2 with wire type 2.
        const uint32_t number = tag >> 3;
        const uint32_t wireType = tag & 7;
        // An end-group tag is valid only inside a group and with that group's number.
        if (wireType == 4) {
            if (group == 0 || number != group) return nullptr;
            if (openField) openField->lastCount = openCount;
            plan.lastCount = fieldsSet;
            lua_settop(m_L, base);
            return p;
        }
        if (number == 0) return nullptr;
        const PbFieldPlan* field = plan.Find(number);
        // A known number in a wire type it cannot have is an unknown field.
        const bool packed = field && wireType == 2 && field->packable;
        if (!field || (!packed && wireType != field->wireType)) {
            p = Skip(tag, p, end, depth);
            if (!p) return nullptr;
            continue;
        }
        if (field->shape == PbFieldPlan::Shape::kMap) {
            openArray(*field);
            p = MapEntry(*field, p, end, open, depth);
            if (p) {
                ++openCount;
                store();
            }
        } else if (packed) {
            const char* runEnd = nullptr;
            p = ReadRun(p, end, runEnd);
            if (!p) return nullptr;
            openArray(*field);
            // Elements are bounded by the run, not by the message, so one that crosses the end of
            // the run fails. An empty run appends nothing and leaves the field absent.
            while (p && p < runEnd) {
                int set = 0;
                p = Scalar(*field, p, runEnd, set);
                if (p && set) append();
            }
        } else if (field->shape == PbFieldPlan::Shape::kRepeated) {
            openArray(*field);
            if (IsMessage(*field)) {
                lua_createtable(m_L, 0, field->message->lastCount);
                // The copy goes into the array while the original stays on top as the target of
                // the nested decode. An element without content therefore still counts, as an
                // empty table.
                lua_pushvalue(m_L, -1);
                append();
                p = nested(*field, p, wireType, lua_gettop(m_L));
                lua_pop(m_L, 1);
            } else {
                int set = 0;
                p = Scalar(*field, p, end, set);
                if (p && set) append();
            }
        } else if (IsMessage(*field)) {
            if (field->oneof >= 0) ClearOtherMembers(plan, *field, table);
            // A singular message that occurs again is merged into the table it already has; only a
            // newly made table counts as another field set.
            lua_rawgeti(m_L, m_names, field->name);
            lua_rawget(m_L, table);
            if (!lua_istable(m_L, -1)) {
                lua_pop(m_L, 1);
                lua_createtable(m_L, 0, field->message->lastCount);
                ++fieldsSet;
                lua_rawgeti(m_L, m_names, field->name);
                lua_pushvalue(m_L, -2);
                lua_rawset(m_L, table);
            }
            p = nested(*field, p, wireType, lua_gettop(m_L));
            lua_pop(m_L, 1);
        } else {
            // The name goes first because rawset expects the key below the value.
            lua_rawgeti(m_L, m_names, field->name);
            int set = 0;
            p = Scalar(*field, p, end, set);
            if (!p) return nullptr;
            if (!set) {
                lua_pop(m_L, 1);
                continue;
            }
            // Siblings are cleared only once a value was accepted: an unknown number of a closed
            // enum, which gives set == 0, leaves the oneof untouched.
            if (field->oneof >= 0) ClearOtherMembers(plan, *field, table);
            // Without presence, zero means the same as not set, so the key is removed: 5 followed
            // by 0 on the wire ends with no entry.
            if (set == 2 && !field->presence) {
                lua_pop(m_L, 1);
                lua_pushnil(m_L);
            }
            lua_rawset(m_L, table);
            ++fieldsSet;
        }
        if (!p) return nullptr;
    }
    if (group != 0) return nullptr;  // never closed
    if (openField) openField->lastCount = openCount;
    plan.lastCount = fieldsSet;
    lua_settop(m_L, base);
    return p;
}

// Reads one value and pushes it in its Lua form. `set` becomes 1 for an ordinary value, 2 for a
// zero or empty one, and 0 for one that was consumed but not pushed, in which case the caller must
// not pop or store anything. The wire type is not checked here, so the caller must have matched
// it. A null result has pushed nothing.
const char* PbDecoder::Scalar(const PbFieldPlan& field, const char* p, const char* end, int& set) {
    set = 1;
    uint64_t v = 0;
    switch (field.type) {
        case FieldDescriptor::TYPE_FIXED32:
        case FieldDescriptor::TYPE_SFIXED32:
        case FieldDescriptor::TYPE_FLOAT: {
            uint32_t bits = 0;
            p = ReadFixed(p, end, bits);
            if (!p) return nullptr;
            // Judged by the bits, not the number: -0.0 has the bits 0x80000000, counts as non-zero
            // and is kept even without presence.
            set = bits == 0 ? 2 : 1;
            if (field.type == FieldDescriptor::TYPE_FIXED32) {
                lua_pushnumber(m_L, bits);
            } else if (field.type == FieldDescriptor::TYPE_SFIXED32) {
                lua_pushnumber(m_L, static_cast<int32_t>(bits));
            } else {
                float f = 0;
                std::memcpy(&f, &bits, sizeof(f));
                lua_pushnumber(m_L, f);
            }
            return p;
        }
        case FieldDescriptor::TYPE_FIXED64:
        case FieldDescriptor::TYPE_SFIXED64:
        case FieldDescriptor::TYPE_DOUBLE: {
            p = ReadFixed(p, end, v);
            if (!p) return nullptr;
            set = v == 0 ? 2 : 1;
            if (field.type == FieldDescriptor::TYPE_FIXED64) {
                PbInt64::PushUnsigned(m_L, v);
            } else if (field.type == FieldDescriptor::TYPE_SFIXED64) {
                PbInt64::PushSigned(m_L, static_cast<int64_t>(v));
            } else {
                double d = 0;
                std::memcpy(&d, &v, sizeof(d));
                lua_pushnumber(m_L, d);
            }
            return p;
        }
        case FieldDescriptor::TYPE_STRING:
        case FieldDescriptor::TYPE_BYTES: {
            const char* runEnd = nullptr;
            p = ReadRun(p, end, runEnd);
            if (!p) return nullptr;
            const auto size = static_cast<size_t>(runEnd - p);
            // Invalid text fails the whole message, not just this field.
            if (field.utf8 && !ValidUtf8(p, size)) return nullptr;
            lua_pushlstring(m_L, p, size);
            set = size == 0 ? 2 : 1;
            return runEnd;
        }
        default:
            break;
    }
    p = ReadVarint(p, end, v);
    if (!p) return nullptr;
    switch (field.type) {
        case FieldDescriptor::TYPE_INT32:
            // Only the low 32 bits count, for the zero test at the end as well: 4294967296 on the
            // wire reads as 0 and gives set == 2.
            v = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v)));
            lua_pushnumber(m_L, static_cast<int32_t>(v));
            break;
        case FieldDescriptor::TYPE_UINT32:
            v = static_cast<uint32_t>(v);
            lua_pushnumber(m_L, static_cast<uint32_t>(v));
            break;
        case FieldDescriptor::TYPE_SINT32: {
            const auto u = static_cast<uint32_t>(v);
            v = u;
            // Undoes the zigzag form, whose low bit holds the sign: 3 gives 1 ^ 0xFFFFFFFF, which
            // is -2.
            lua_pushnumber(m_L, static_cast<int32_t>((u >> 1) ^ (0u - (u & 1))));
            break;
        }
        case FieldDescriptor::TYPE_INT64:
            PbInt64::PushSigned(m_L, static_cast<int64_t>(v));
            break;
        case FieldDescriptor::TYPE_UINT64:
            PbInt64::PushUnsigned(m_L, v);
            break;
        case FieldDescriptor::TYPE_SINT64:
            PbInt64::PushSigned(m_L, static_cast<int64_t>((v >> 1) ^ (0 - (v & 1))));
            break;
        case FieldDescriptor::TYPE_BOOL:
            lua_pushboolean(m_L, v != 0);
            break;
        case FieldDescriptor::TYPE_ENUM: {
            const auto number = static_cast<int32_t>(v);
            v = static_cast<uint32_t>(number);
            // A known number becomes its name. An unknown one of an open enum stays a number, so
            // Lua code may meet either form in the same field.
            const auto* value = field.descriptor->enum_type()->FindValueByNumber(number);
            if (value)
                lua_pushlstring(m_L, value->name().data(), value->name().size());
            else if (field.closedEnum)
                set = 0;  // libprotobuf keeps it among the unknown fields
            else
                lua_pushnumber(m_L, number);
            break;
        }
        default:
            return nullptr;
    }
    if (set) set = v == 0 ? 2 : 1;
    return p;
}

// Reads one entry into the table at `map` and leaves the stack at its entry height on success. A
// key that occurs again takes the later value. Relies on the plan listing the key field first and
// the value field second.
const char* PbDecoder::MapEntry(const PbFieldPlan& field, const char* p, const char* end, int map,
                                int depth) {
    const char* entryEnd = nullptr;
    p = ReadRun(p, end, entryEnd);
    if (!p || depth + 1 > kMaxDepth) return nullptr;
    const PbFieldPlan& keyField = field.message->fields[0];
    const PbFieldPlan& valueField = field.message->fields[1];
    // An entry may omit its key or its value, so both slots start with the defaults and whatever
    // arrives replaces its slot.
    PushDefault(m_L, keyField.descriptor);
    const int key = lua_gettop(m_L);
    PushDefault(m_L, valueField.descriptor);  // nil for a message, made when needed
    const int value = key + 1;
    while (p < entryEnd) {
        uint32_t tag = 0;
        p = ReadVarint32(p, entryEnd, tag);
        if (!p) return nullptr;
        const uint32_t number = tag >> 3;
        const uint32_t wireType = tag & 7;
        if (wireType == 4 || number == 0) return nullptr;
        const PbFieldPlan* target = number == 1 ? &keyField : number == 2 ? &valueField : nullptr;
        if (!target || wireType != target->wireType) {
            p = Skip(tag, p, entryEnd, depth + 1);
        } else if (IsMessage(*target)) {
            // A message value that occurs twice in one entry is merged into the table made for the
            // first.
            if (!lua_istable(m_L, value)) {
                lua_newtable(m_L);
                lua_replace(m_L, value);
            }
            const char* runEnd = nullptr;
            p = ReadRun(p, entryEnd, runEnd);
            // The entry is one level and its value another: in a message at depth 98 a message
            // value is still accepted, at depth 99 it is refused.
            if (!p || depth + 2 > kMaxDepth || !Message(*target->message, p, runEnd, value, depth + 2, 0))
                return nullptr;
            p = runEnd;
        } else {
            int set = 0;
            p = Scalar(*target, p, entryEnd, set);
            if (p && set) lua_replace(m_L, target == &keyField ? key : value);
        }
        if (!p) return nullptr;
    }
    // A message value that never arrived becomes an empty table; storing nil would lose the key.
    if (lua_isnil(m_L, value)) {
        lua_newtable(m_L);
        lua_replace(m_L, value);
    }
    lua_rawset(m_L, map);
    return entryEnd;
}

// Steps over one field whose tag has just been read and answers the position after it, without
// touching the Lua stack.
const char* PbDecoder::Skip(uint32_t tag, const char* p, const char* end, int depth) {
    switch (tag & 7) {
        case 0: {
            uint64_t ignored = 0;
            return ReadVarint(p, end, ignored);
        }
        case 1:
            return static_cast<size_t>(end - p) < 8 ? nullptr : p + 8;
        case 2: {
            const char* runEnd = nullptr;
            return ReadRun(p, end, runEnd) ? runEnd : nullptr;
        }
        case 3: {
            if (depth + 1 > kMaxDepth) return nullptr;
            // With no length to jump by, a group is skipped field by field until the end tag with
            // its own number. An end tag with another number, or running into `end` first, is
            // malformed.
            while (p && p < end) {
                uint32_t inner = 0;
                p = ReadVarint32(p, end, inner);
                if (!p || (inner >> 3) == 0) return nullptr;
                if ((inner & 7) == 4) return (inner >> 3) == (tag >> 3) ? p : nullptr;
                p = Skip(inner, p, end, depth + 1);
            }
            return nullptr;
        }
        case 5:
            return static_cast<size_t>(end - p) < 4 ? nullptr : p + 4;
        // Wire types 6 and 7 are undefined, so there is no telling where such a field ends.
        default:
            return nullptr;
    }
}

}  // namespace pb
