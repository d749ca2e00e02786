#pragma once
#include <memory>

#include "platform/uikit/UIWidget.h"

namespace uikit {

// A widget showing a whole picture or render texture, or part of it
// through its UV rectangle.
// Template fields: those of UIWidget and "mainTexture" (entry path),
// "material", "shader" (name), "uvRect".
class UITexture : public UIWidget {
public:
    std::shared_ptr<host::Texture> mainTexture() const override;
    void SetMainTexture(std::shared_ptr<host::Texture> texture) override;
    std::shared_ptr<host::RenderTexture> mainRenderTexture() const override { return m_renderTexture; }
    // Replaces the picture.
    void SetMainRenderTexture(std::shared_ptr<host::RenderTexture> texture);

    // (x, y, width, height) in UV space.
    const glm::vec4& UVRect() const { return m_uvRect; }
    void SetUVRect(const glm::vec4& rect);

    // Its size becomes the texture's.
    void MakePixelPerfect() override;
    void OnFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                std::vector<glm::vec4>& cols) override;

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    std::shared_ptr<host::RenderTexture> m_renderTexture;
    glm::vec4 m_uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace uikit
