/*
 * Gathers debug shapes from components while a pass walks the host's object tree. RunPass opens
 * the pass and DrawTree visits each root, parent before children; what the targets draw reaches
 * one shared list through Add, which drops shapes outside a pass. RunPass returns a reference to
 * that list, so the next pass overwrites the result.
 */
#include "platform/host/DebugDraw.h"

#include <memory>

#include "platform/host/Host.h"

namespace host {

void DebugDraw::Add(const DebugShape& shape) {
    if (s_inPass) s_shapes.push_back(shape);
}

void DebugDraw::DrawLine(const glm::vec3& from, const glm::vec3& to) {
    Add({DebugShape::Kind::Line, from, to, 0.0f, s_color});
}

void DebugDraw::DrawWireSphere(const glm::vec3& center, float radius) {
    Add({DebugShape::Kind::WireSphere, center, glm::vec3(0.0f), radius, s_color});
}

void DebugDraw::DrawCube(const glm::vec3& center, const glm::vec3& size) {
    Add({DebugShape::Kind::Cube, center, size, 0.0f, s_color});
}

namespace {
void DrawTree(Host& host, const SceneObject& object) {
    // Returning here skips the whole subtree, not just this object.
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
    // Copies: a target may add or remove components while it draws.
    auto components = object.Components();
    for (const auto& c : components) {
        if (c->IsDestroyed() || !c->Enabled()) continue;
        if (auto* target = dynamic_cast<DebugDrawTarget*>(c.get())) {
            DebugDraw::SetColor(glm::vec4(1.0f));
            host.Guard(c.get(), [target] { target->OnDrawDebug(); });
        }
    }
    auto children = object.transform().Children();
    for (const auto& child : children) DrawTree(host, *child);
}
}  // namespace

const std::vector<DebugShape>& DebugDraw::RunPass(Host& host) {
    s_shapes.clear();
    s_inPass = true;
    for (const auto& root : host.RootObjects()) DrawTree(host, *root);
    s_inPass = false;
    // Resets the colour so the last target's choice does not carry over into later calls.
    s_color = glm::vec4(1.0f);
    host.Records().Add("debugdraw.pass", std::to_string(s_shapes.size()));
    return s_shapes;
}

}  // namespace host
