/*
 * Turns protobuf descriptors into flat per-message plans that can be searched by field number or
 * by the address of an interned Lua string. PbPlans::Of returns a cached plan or has Build make
 * one, together with the plans of all message types reachable from it. Field names are stored in a
 * table in the Lua registry, which keeps their addresses valid for as long as the plans use them.
 * Plans point into a descriptor pool, so Clear must run before that pool is destroyed. A separate
 * routine checks text for well-formed UTF-8.
 */
#include "pb/PbPlan.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace pb {

namespace {
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

const char kNamesKey[] = "pb.names";
constexpr uint32_t kDirectNumbers = 256;

// Gives the wire type of a single value, even for a packed field, whose run as a whole is
// length-delimited. What is not listed, such as integers, bools and enums, is a varint and falls
// to 0.
uint8_t WireTypeOf(FieldDescriptor::Type type) {
    switch (type) {
        case FieldDescriptor::TYPE_FIXED64:
        case FieldDescriptor::TYPE_SFIXED64:
        case FieldDescriptor::TYPE_DOUBLE:
            return 1;
        case FieldDescriptor::TYPE_STRING:
        case FieldDescriptor::TYPE_BYTES:
        case FieldDescriptor::TYPE_MESSAGE:
            return 2;
        case FieldDescriptor::TYPE_GROUP:
            return 3;
        case FieldDescriptor::TYPE_FIXED32:
        case FieldDescriptor::TYPE_SFIXED32:
        case FieldDescriptor::TYPE_FLOAT:
            return 5;
        default:
            return 0;
    }
}
}  // namespace

const PbFieldPlan* PbMessagePlan::Find(uint32_t number) const {
    if (number < byNumber.size()) {
        const int i = byNumber[number];
        return i < 0 ? nullptr : &fields[static_cast<size_t>(i)];
    }
    // Stored indices start at 0, so the pair (number, -1) sorts just before a real entry for that
    // number and lower_bound lands on the entry itself.
    const auto it = std::lower_bound(sparse.begin(), sparse.end(), std::make_pair(number, -1));
    return it != sparse.end() && it->first == number ? &fields[static_cast<size_t>(it->second)] : nullptr;
}

// Leaves exactly one value on the stack, whether the table was found or made. lua_setfield
// consumes the extra copy.
void PbPlans::PushNames(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, kNamesKey);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kNamesKey);
}

// Leaves the stack as it was, since lua_rawseti pops the string. The first name gets index 1, and
// a name used in two messages gets two indices but the same key.
int PbPlans::Intern(lua_State* L, int names, const std::string& name, const void*& key) {
    lua_pushlstring(L, name.data(), name.size());
    key = lua_tostring(L, -1);  // kept alive, and so in place, by the names table
    lua_rawseti(L, names, ++m_names);
    return m_names;
}

void PbPlans::Clear() {
    m_plans.clear();
    m_names = 0;  // later plans overwrite the old names
}

const PbMessagePlan& PbPlans::Of(lua_State* L, const Descriptor* type) {
    const auto it = m_plans.find(type);
    // A cached plan is returned without touching the Lua stack. The plans live behind unique_ptr,
    // so the reference holds when the map grows later.
    if (it != m_plans.end()) return *it->second;
    PushNames(L);
    // Nested builds link plans to one another, so a failure drops them all and not just the one in
    // progress.
    try {
        const PbMessagePlan& plan = Build(L, type);
        lua_pop(L, 1);
        return plan;
    } catch (...) {
        // A half-built plan would lack the plans of its fields.
        m_plans.clear();
        throw;
    }
}

// Expects the names table on top of the stack.
PbMessagePlan& PbPlans::Build(lua_State* L, const Descriptor* type) {
    const auto found = m_plans.find(type);
    if (found != m_plans.end()) return *found->second;
    // An absolute index, because Intern pushes values above the table. Each step restores the
    // stack, so a nested Build finds the table on top again.
    const int names = lua_gettop(L);
    // Entered before its fields so a type that contains itself finds it.
    auto& plan = *m_plans.emplace(type, std::make_unique<PbMessagePlan>()).first->second;
    plan.descriptor = type;
    plan.oneofs.resize(static_cast<size_t>(type->oneof_decl_count()));
    // Sized once and not grown afterwards, which keeps pointers to the elements valid.
    plan.fields.resize(static_cast<size_t>(type->field_count()));
    uint32_t highest = 0;
    for (int i = 0; i < type->field_count(); ++i) {
        const FieldDescriptor* field = type->field(i);
        PbFieldPlan& f = plan.fields[static_cast<size_t>(i)];
        f.descriptor = field;
        f.number = static_cast<uint32_t>(field->number());
        f.type = field->type();
        f.shape = field->is_map()        ? PbFieldPlan::Shape::kMap
                  : field->is_repeated() ? PbFieldPlan::Shape::kRepeated
                                         : PbFieldPlan::Shape::kSingle;
        f.wireType = WireTypeOf(f.type);
        f.packable = field->is_repeated() && field->is_packable();
        f.packed = field->is_packed();
        f.presence = !field->is_repeated() && field->has_presence();
        f.utf8 = f.type == FieldDescriptor::TYPE_STRING &&
                 field->file()->syntax() == FileDescriptor::SYNTAX_PROTO3;
        // Decided by the file that defines the enum, not the one that uses it, as the two may
        // differ in syntax.
        f.closedEnum = f.type == FieldDescriptor::TYPE_ENUM &&
                       field->enum_type()->file()->syntax() != FileDescriptor::SYNTAX_PROTO3;
        // A proto3 optional field sits in a synthetic oneof of its own. oneof_decl_count includes
        // those, so the index stays in range.
        if (const auto* oneof = field->containing_oneof()) {
            f.oneof = oneof->index();
            plan.oneofs[static_cast<size_t>(f.oneof)].push_back(i);
        }
        f.name = Intern(L, names, field->name(), f.key);
        highest = std::max(highest, f.number);
    }
    // Covers numbers 0 up to the highest, but not beyond 255. With fields 1 and 20 it has 21
    // entries; with 1 and 300 it has 256, and 300 goes to the sorted list. Gaps stay -1.
    plan.byNumber.assign(std::min(highest, kDirectNumbers - 1) + 1, -1);
    for (size_t i = 0; i < plan.fields.size(); ++i) {
        const uint32_t number = plan.fields[i].number;
        if (number < plan.byNumber.size())
            plan.byNumber[number] = static_cast<int>(i);
        else
            plan.sparse.emplace_back(number, static_cast<int>(i));
    }
    std::sort(plan.sparse.begin(), plan.sparse.end());
    plan.order.resize(plan.fields.size());
    for (size_t i = 0; i < plan.order.size(); ++i) plan.order[i] = static_cast<int>(i);
    std::sort(plan.order.begin(), plan.order.end(), [&](int a, int b) {
        return plan.fields[static_cast<size_t>(a)].number < plan.fields[static_cast<size_t>(b)].number;
    });
    // At least twice as many slots as fields, as a power of two so the mask can replace a modulo:
    // 5 fields need 10 and get 16. The empty slots that remain are what ends the search for an
    // unknown name.
    size_t slots = 4;
    while (slots < plan.fields.size() * 2) slots *= 2;
    plan.slots.assign(slots, -1);
    plan.slotMask = slots - 1;
    for (size_t i = 0; i < plan.fields.size(); ++i) {
        size_t at = plan.Hash(plan.fields[i].key);
        while (plan.slots[at] >= 0) at = (at + 1) & plan.slotMask;
        plan.slots[at] = static_cast<int>(i);
    }
    // Done last, when this plan's own tables are complete. A type that contains itself gets a
    // pointer to the entry made above, whose address is final.
    for (auto& f : plan.fields)
        if (f.descriptor->message_type()) f.message = &Build(L, f.descriptor->message_type());
    return plan;
}

bool ValidUtf8(const char* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        if (n - i >= 8) {
            uint64_t word = 0;
            // memcpy allows reading from an unaligned address. A set top bit in any of the eight
            // bytes sends the loop to the bytewise path below.
            std::memcpy(&word, s + i, sizeof(word));
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte tells how many bytes follow and gives the top bits of the code point. For
        // E2 82 AC, extra is 2 and code goes from 0x2 to 0x82 to 0x20AC.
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
            // A continuation byte without a lead byte, or a lead byte of F8 and above.
            return false;
        }
        // The sequence needs extra + 1 bytes including the lead, so a character cut off at the end
        // fails before anything past it is read.
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        // Refuses a code that a shorter form could hold: C0 80 decodes to 0, below the 0x80 that
        // two bytes must reach. Values above 10FFFF and surrogates fail too.
        if (code < least[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace pb
