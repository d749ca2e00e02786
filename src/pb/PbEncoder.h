#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pb/PbPlan.h"

struct lua_State;

namespace pb {

// Writes a Lua table as wire-format bytes: keys are field names (other keys
// are ignored), repeated fields are arrays, maps are tables, enums take names
// or numbers, 64-bit fields also take cdata and decimal text. Reads the table
// raw, so no metamethod runs, and throws PbError naming the field on a value
// of the wrong kind. Fields go out by number, each as libprotobuf writes it.
class PbEncoder {
public:
    PbEncoder(lua_State* L, PbPlans& plans, std::string& out)
        : m_L(L), m_plans(plans), m_out(out), m_present(plans.Marks()) {}
    // Appends the message the table at `index` holds.
    void Encode(const google::protobuf::Descriptor* type, int index);

private:
    // Where a value sits ("r_point[2].x"), spelled out only for an error.
    struct Path {
        const Path* parent = nullptr;
        const google::protobuf::FieldDescriptor* field = nullptr;
        int element = 0;        // 1-based array position, 0 for none
        const char* part = "";  // " key" / " value" of a map entry
        std::string Text() const;
    };

    void Message(const PbMessagePlan& plan, int index, int depth, const Path* path);
    void Field(const PbFieldPlan& field, int value, int depth, const Path& path);
    // One value of `field`: with its tag unless packed; a singular value
    // without presence is left out at its default when `skipDefault`.
    void Value(const PbFieldPlan& field, int index, int depth, const Path& path, bool tagged,
               bool skipDefault);
    // The common element of a packed array, a plain number, written without
    // the checks Value makes for errors; false leaves the element to Value.
    bool PackedNumber(const PbFieldPlan& field, int index);
    void MapEntries(const PbFieldPlan& field, int index, int depth, const Path& path);
    [[noreturn]] void Fail(const Path& path, const std::string& what, int index) const;
    double Integral(const Path& path, int index, int type, double low, double high) const;

    void Tag(uint32_t number, uint32_t wireType) { Varint((uint64_t{number} << 3) | wireType); }
    void Varint(uint64_t value);
    void Fixed32(uint32_t value);
    void Fixed64(uint64_t value);
    void Bytes(const char* data, size_t size);
    // Space for `n` more bytes past m_length; m_out's size is only its capacity
    // until Encode ends.
    char* Room(size_t n);
    // A length placeholder, and filling it once what it measures is written.
    size_t OpenLength();
    void CloseLength(size_t at);

    lua_State* m_L;
    PbPlans& m_plans;
    std::string& m_out;
    size_t m_length = 0;
    std::vector<uint8_t>& m_present;  // per message being written, which fields its table has
    int m_names = 0;
};

}  // namespace pb
