#pragma once
#include <string>

#include <google/protobuf/message.h>

struct lua_State;

namespace pb {

// Fills a message from a Lua table: keys are field names (other keys are
// ignored), repeated fields are arrays, maps are tables, enums take names or
// numbers, 64-bit fields also take cdata and decimal text. Reads the table
// raw, so no metamethod runs, and throws PbError naming the field on a value
// of the wrong kind.
class PbEncoder {
public:
    explicit PbEncoder(lua_State* L) : m_L(L) {}
    void Fill(google::protobuf::Message& message, int index);

private:
    // Where a value sits ("r_point[2].x"), spelled out only for an error.
    struct Path {
        const Path* parent = nullptr;
        const google::protobuf::FieldDescriptor* field = nullptr;
        int element = 0;        // 1-based array position, 0 for none
        const char* part = "";  // " key" / " value" of a map entry
        std::string Text() const;
    };

    void FillAt(google::protobuf::Message& message, int index, int depth, const Path* path);
    void SetField(google::protobuf::Message& message, const google::protobuf::FieldDescriptor* field,
                  int index, int depth, const Path& path);
    void AddMapEntries(google::protobuf::Message& message, const google::protobuf::FieldDescriptor* field,
                       int index, int depth, const Path& path);
    [[noreturn]] void Fail(const Path& path, const std::string& what, int index) const;

    lua_State* m_L;
};

}  // namespace pb
