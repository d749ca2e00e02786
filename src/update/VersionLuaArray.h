#pragma once
#include <optional>
#include <string>
#include <vector>

namespace luab {
class Ref;
}

namespace FrameWork {

// Reads the Lua arrays the scripts hand the update operations (asset paths,
// package paths) without calling into Lua: raw reads of elements 1..#t.
class VersionLuaArray {
public:
    using Items = std::vector<std::optional<std::string>>;

    // The elements as texts (numbers in Lua's own form), nil ones empty.
    // None when `table` is not a table of a live state, or an element is
    // neither text, number nor nil.
    static std::optional<Items> Read(const luab::Ref& table);
    // "[a, b, nil]", for log lines.
    static std::string Describe(const Items& items);
};

}  // namespace FrameWork
