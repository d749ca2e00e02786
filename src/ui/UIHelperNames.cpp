#include "ui/EnumName.h"
#include "ui/UIHelper.h"

// The scripts name the toolkit's enumeration members as text; an unknown
// name falls back to the member a new widget starts with.
namespace FrameWork {

namespace {

using Member = std::pair<std::string_view, int32_t>;

constexpr Member kPivots[] = {{"TopLeft", 0},    {"Top", 1},    {"TopRight", 2},
                              {"Left", 3},       {"Center", 4}, {"Right", 5},
                              {"BottomLeft", 6}, {"Bottom", 7}, {"BottomRight", 8}};
constexpr Member kArrangements[] = {{"Horizontal", 0}, {"Vertical", 1}, {"CellSnap", 2}};
constexpr Member kMovements[] = {{"Horizontal", 0}, {"Vertical", 1}, {"Unrestricted", 2}, {"Custom", 3}};
constexpr Member kAspectSources[] = {{"Free", 0}, {"BasedOnWidth", 1}, {"BasedOnHeight", 2}};

}  // namespace

int UIHelper::GetPivot(const std::string& enum_value) {
    return ParseEnumName(enum_value, kPivots).value_or(4);
}

int UIHelper::GetArrangement(const std::string& enum_value) {
    return ParseEnumName(enum_value, kArrangements).value_or(1);
}

int UIHelper::GetMovement(const std::string& enum_value) {
    return ParseEnumName(enum_value, kMovements).value_or(1);
}

int UIHelper::GetAspectRatioSource(const std::string& enum_value) {
    return ParseEnumName(enum_value, kAspectSources).value_or(0);
}

}  // namespace FrameWork
