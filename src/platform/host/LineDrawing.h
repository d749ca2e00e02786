#pragma once
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace host {

class Asset;

// Immediate line drawing in normalized screen coordinates ((0, 0) to
// (1, 1)), as a tool draws it after its GUI events or after the frame's
// updates. Nothing is rendered: each call is recorded on the current host as
// ("lines", material name, "pass <n>:" then " x,y,z" per point), the
// segments joining consecutive points. Main thread only.
class LineDrawing {
public:
    // Fewer than two points make no segment and record nothing.
    static void DrawLineStrip(const Asset& material, int pass, const std::vector<glm::vec3>& points);
    // The points of a recorded detail, for readers of the records.
    static std::vector<glm::vec3> ParsePoints(const std::string& detail);
};

}  // namespace host
