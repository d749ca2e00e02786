#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The 32 named layers of scene objects. Names come from the defaults below,
// overridden by "layers.json" of the built-in folder: a JSON object from a
// layer index ("0" to "31") to its name, an empty name clearing it.
class Layers {
public:
    static constexpr int kCount = 32;

    Layers();

    // Applies the overrides in `text`. A text that is no JSON object changes
    // nothing; a bad entry is skipped. Each fault is one call of `warn`.
    void Read(std::string_view text, const std::function<void(const std::string&)>& warn);

    // The layer of that name, -1 when none has it.
    int NameToLayer(std::string_view name) const;
    // The name of a layer ("" when it has none); an index outside 0 to 31
    // throws std::out_of_range.
    const std::string& LayerToName(int layer) const;
    // The bits of the named layers; an unknown name adds none.
    int GetMask(const std::vector<std::string>& names) const;

    // Throws std::out_of_range naming `what` unless 0 <= layer <= 31.
    static void CheckIndex(int layer, std::string_view what);

private:
    std::array<std::string, kCount> m_names;
};

}  // namespace host
