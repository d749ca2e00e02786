#pragma once
#include <cstdint>
#include <string>

namespace Lumara {

// The section ids a map object's name carries: "7" for a marker, "3-7" for
// the path from 3 to 7. Anything else (signs, spaces, empty parts, values
// beyond 32 bits) throws std::invalid_argument naming the object.
int32_t ParseSectionName(const std::string& name);
void ParseSectionPathName(const std::string& name, int32_t& from, int32_t& to);

}  // namespace Lumara
