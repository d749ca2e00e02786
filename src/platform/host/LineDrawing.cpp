/*
 * Turns a line strip into one text record on the current host, and turns such a text back into
 * points. The two methods share the detail format, so a change to one needs the same change in the
 * other.
 */
#include "platform/host/LineDrawing.h"

#include <cstdio>
#include <sstream>

#include "platform/host/Asset.h"
#include "platform/host/Host.h"

namespace host {

void LineDrawing::DrawLineStrip(const Asset& material, int pass, const std::vector<glm::vec3>& points) {
    if (points.size() < 2) return;
    Host* current = Host::CurrentOrNull();
    if (!current) return;
    std::string detail = "pass " + std::to_string(pass) + ":";
    // Three %g floats take at most about 40 characters. %g keeps six significant digits, so parsed
    // points can differ slightly from the drawn ones.
    char buffer[96];
    for (const auto& p : points) {
        std::snprintf(buffer, sizeof buffer, " %g,%g,%g", p.x, p.y, p.z);
        detail += buffer;
    }
    current->Records().Add("lines", material.Name(), std::move(detail));
}

std::vector<glm::vec3> LineDrawing::ParsePoints(const std::string& detail) {
    std::vector<glm::vec3> points;
    const size_t colon = detail.find(':');
    if (colon == std::string::npos) return points;
    std::istringstream in(detail.substr(colon + 1));
    std::string item;
    while (in >> item) {
        glm::vec3 p{0.0f};
        // An item without three numbers is skipped.
        if (std::sscanf(item.c_str(), "%f,%f,%f", &p.x, &p.y, &p.z) == 3) points.push_back(p);
    }
    return points;
}

}  // namespace host
