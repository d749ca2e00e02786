#pragma once
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace host {

class Host;

// What a drawing pass was asked to draw. Nothing is rendered: the shapes are
// only kept, so tools and tests can read what a component drew.
struct DebugShape {
    enum class Kind { Line, WireSphere, Cube };
    Kind kind = Kind::Line;
    glm::vec3 from{0.0f};  // line start, sphere or cube centre
    glm::vec3 to{0.0f};    // line end; cube size
    float radius = 0.0f;   // sphere radius
    glm::vec4 color{1.0f};
};

// A component that draws debug shapes when a drawing pass runs.
class DebugDrawTarget {
public:
    virtual ~DebugDrawTarget() = default;
    virtual void OnDrawDebug() = 0;
};

// Record-only debug drawing. Shapes are kept only while a pass runs, so
// drawing from ordinary frame code costs nothing and leaves no trace.
// Main thread only.
class DebugDraw {
public:
    static void SetColor(const glm::vec4& color) { s_color = color; }
    static const glm::vec4& Color() { return s_color; }
    static void DrawLine(const glm::vec3& from, const glm::vec3& to);
    static void DrawWireSphere(const glm::vec3& center, float radius);
    static void DrawCube(const glm::vec3& center, const glm::vec3& size);

    // Clears what the last pass drew, then asks every active and enabled
    // component that is a DebugDrawTarget, in hierarchy order, to draw.
    // Each target starts with white.
    static const std::vector<DebugShape>& RunPass(Host& host);
    static const std::vector<DebugShape>& Shapes() { return s_shapes; }
    static bool InPass() { return s_inPass; }

private:
    static void Add(const DebugShape& shape);
    static inline glm::vec4 s_color{1.0f};
    static inline bool s_inPass = false;
    static inline std::vector<DebugShape> s_shapes;
};

}  // namespace host
