#pragma once
#include <glm/glm.hpp>

#include "platform/graphics/Renderer.h"
#include "platform/tween/MaterialColor.h"
#include "platform/tween/PropertyTween.h"

namespace tween {

struct MaterialColorAccess {
    static glm::vec4 Get(const MaterialColor& material) { return material.color; }
    static void Set(MaterialColor& material, const glm::vec4& value) { material.color = value; }
};

// Moves a material colour to a target colour.
using ColorTween = PropertyTween<MaterialColor, glm::vec4, MaterialColorAccess>;

// The renderer's own material ("_Color"), copied from the shared one on the
// first step as any write through the renderer's material does.
struct RendererColorAccess {
    static glm::vec4 Get(host::Renderer& renderer) {
        auto material = renderer.GetMaterial();
        return material ? material->Color() : glm::vec4(1.0f);
    }
    static void Set(host::Renderer& renderer, const glm::vec4& value) {
        if (auto material = renderer.GetMaterial()) material->SetColor(value);
    }
};

using RendererColorTween = PropertyTween<host::Renderer, glm::vec4, RendererColorAccess>;

}  // namespace tween
