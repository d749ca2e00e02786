/*
 * Draws a picture or a render texture as a single quad and can size the widget to it. The two
 * sources exclude each other: the setters here drop one when the other is set and then call
 * Rebatch, while a new UV rectangle calls only MarkAsChanged. OnFill and MakePixelPerfect read
 * whichever source is left, together with the rectangle.
 */
#include "platform/uikit/UITexture.h"

#include <cmath>
#include <stdexcept>

#include "platform/graphics/AssetFields.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/uikit/UIDrawCall.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

std::shared_ptr<host::Texture> UITexture::mainTexture() const {
    // Null while a render texture is set, so code that needs the drawn source must look at
    // m_renderTexture too, as OnFill does.
    if (m_renderTexture) return nullptr;
    return UIWidget::mainTexture();
}

void UITexture::SetMainTexture(std::shared_ptr<host::Texture> texture) {
    if (m_renderTexture) {
        m_renderTexture = nullptr;
        m_texture = std::move(texture);
        Rebatch();
        return;
    }
    UIWidget::SetMainTexture(std::move(texture));
}

void UITexture::SetMainRenderTexture(std::shared_ptr<host::RenderTexture> texture) {
    // Passing null while a picture is set gets past this test, because m_texture is not empty, and
    // leaves neither source.
    if (texture == m_renderTexture && !m_texture) return;
    m_texture = nullptr;
    m_renderTexture = std::move(texture);
    Rebatch();
}

void UITexture::SetUVRect(const glm::vec4& rect) {
    if (rect == m_uvRect) return;
    m_uvRect = rect;
    MarkAsChanged();
}

void UITexture::MakePixelPerfect() {
    UIWidget::MakePixelPerfect();
    int w = 0;
    int h = 0;
    if (m_renderTexture) {
        w = m_renderTexture->Width();
        h = m_renderTexture->Height();
    } else if (auto tex = mainTexture()) {
        w = tex->Width();
        h = tex->Height();
    } else {
        return;
    }
    // A mirrored rectangle has a negative width or height, yet the size must be positive: 256
    // pixels at a width of -0.5 give 128.
    SetDimensions(static_cast<int>(std::lround(w * std::fabs(m_uvRect.z))),
                  static_cast<int>(std::lround(h * std::fabs(m_uvRect.w))));
}

void UITexture::OnFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                       std::vector<glm::vec4>& cols) {
    if (!mainTexture() && !m_renderTexture) return;
    const glm::vec4 d = DrawingDimensions();
    const glm::vec4& r = m_uvRect;
    // Corners and UVs are appended in the same order, so each vertex keeps its own pair. A
    // rectangle of (0.5, 0, 0.5, 1) runs u from 0.5 to 1.
    verts.insert(verts.end(), {{d.x, d.y, 0}, {d.x, d.w, 0}, {d.z, d.w, 0}, {d.z, d.y, 0}});
    uvs.insert(uvs.end(), {{r.x, r.y}, {r.x, r.y + r.w}, {r.x + r.z, r.y + r.w}, {r.x + r.z, r.y}});
    const glm::vec4 c(Color().r, Color().g, Color().b, FinalAlpha());
    cols.insert(cols.end(), {c, c, c, c});
}

void UITexture::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    if (auto it = fields.find("mainTexture"); it != fields.end() && !it->is_null())
        SetMainTexture(host::AssetFields::Read<host::Texture>(*it, context));
    if (auto it = fields.find("material"); it != fields.end() && !it->is_null())
        SetMaterial(host::AssetFields::Read<host::Material>(*it, context));
    if (auto it = fields.find("shader"); it != fields.end() && it->is_string()) {
        auto found = host::Shader::Find(it->get<std::string>());
        // An unknown shader name ends the read here; a value that is not a string is passed over.
        if (!found) throw std::runtime_error("Failed to build: no shader '" + it->get<std::string>() + "'.");
        SetShader(found);
    }
    glm::vec4 rect = m_uvRect;
    ReadVec4(fields, "uvRect", rect);
    SetUVRect(rect);
    UIWidget::ReadFields(fields, context);
}

nlohmann::json UITexture::WriteFields() const {
    nlohmann::json out = UIWidget::WriteFields();
    if (m_texture) out["mainTexture"] = host::AssetFields::Write(m_texture);
    if (m_material) out["material"] = host::AssetFields::Write(m_material);
    if (m_shader) out["shader"] = m_shader->DeclaredName();
    out["uvRect"] = ToJson(m_uvRect);
    return out;
}

}  // namespace uikit
