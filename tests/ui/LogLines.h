#pragma once
// The scripts' "Log" list as the tests read it: one joined text, split back
// into its lines.
#include <string>
#include <vector>

namespace uitest {

inline std::vector<std::string> SplitLines(const std::string& all) {
    std::vector<std::string> out;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The expression that answers the list joined and empties it.
inline constexpr const char* kTakeLog =
    "(function() local l = Log; Log = {}; return table.concat(l, '\\n') end)()";

}  // namespace uitest
