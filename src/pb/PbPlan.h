#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>

struct lua_State;

namespace pb {

struct PbMessagePlan;

// What encoding and decoding need of one field, worked out once per type so
// neither walks descriptors or reflection per value.
struct PbFieldPlan {
    enum class Shape : uint8_t { kSingle, kRepeated, kMap };

    const google::protobuf::FieldDescriptor* descriptor = nullptr;
    uint32_t number = 0;
    google::protobuf::FieldDescriptor::Type type{};
    Shape shape = Shape::kSingle;
    uint8_t wireType = 0;   // of one value
    bool packed = false;    // written as one length-delimited run
    bool packable = false;  // a repeated number, so it may arrive packed
    bool presence = true;   // a singular field written even at its default
    bool utf8 = false;      // text that must be UTF-8
    bool closedEnum = false;
    int oneof = -1;                          // index of the oneof in its message, or -1
    int name = 0;                            // index of the interned name in the names table
    const void* key = nullptr;               // that name's bytes: the same for every equal Lua string
    const PbMessagePlan* message = nullptr;  // of a message, group or map entry
    // How many elements the last decoded array or map had, to size the next.
    mutable int lastCount = 0;
};

struct PbMessagePlan {
    const google::protobuf::Descriptor* descriptor = nullptr;
    std::vector<PbFieldPlan> fields;  // in declaration order
    std::vector<int> order;           // field indices by number, the order they are written in
    // Per oneof, its members in declaration order (indices into fields).
    std::vector<std::vector<int>> oneofs;
    // Field index by number: direct for small numbers, else searched.
    std::vector<int> byNumber;
    std::vector<std::pair<uint32_t, int>> sparse;
    // How many fields the last decoded message had, to size the next table.
    mutable int lastCount = 0;

    const PbFieldPlan* Find(uint32_t number) const;
    // The field index of a name given as a Lua string's bytes, or -1.
    int Lookup(const void* key) const {
        for (size_t i = Hash(key);; i = (i + 1) & slotMask) {
            const int field = slots[i];
            if (field < 0 || fields[static_cast<size_t>(field)].key == key) return field;
        }
    }
    size_t Hash(const void* key) const {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) >> 3) * 0x9e3779b97f4a7c15ull >> 40) &
               slotMask;
    }
    std::vector<int> slots;  // open addressing by key, at most half full
    size_t slotMask = 0;
};

// The plans of one descriptor pool, built on first use; names are interned
// in a Lua table in the registry so lookups reuse the same strings.
class PbPlans {
public:
    const PbMessagePlan& Of(lua_State* L, const google::protobuf::Descriptor* type);
    // Forgets every plan (the pool they point into is going away).
    void Clear();
    // Pushes the names table.
    static void PushNames(lua_State* L);
    // Scratch for the encoder, kept between calls.
    std::vector<uint8_t>& Marks() { return m_marks; }

private:
    PbMessagePlan& Build(lua_State* L, const google::protobuf::Descriptor* type);
    int Intern(lua_State* L, int names, const std::string& name, const void*& key);

    std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<PbMessagePlan>> m_plans;
    int m_names = 0;
    std::vector<uint8_t> m_marks;
};

// Text the wire format may carry as a string: well-formed UTF-8, no
// surrogates, no overlong forms.
bool ValidUtf8(const char* s, size_t n);

}  // namespace pb
