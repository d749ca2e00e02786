/*
 * Draws one atlas sprite as a single textured quad. The setters compare the new value with the old
 * one and, on a change, ask for a redraw through MarkAsChanged, or through Rebatch when the atlas
 * itself is swapped. OnFill then looks up the sprite, takes the rectangle from DrawingDimensions
 * and the texture corners from FlippedUV, and passes both to EmitQuad, cut down first for a filled
 * sprite. The atlas should be set before the sprite name, because the name is looked up in
 * whichever atlas is current.
 */
#include "platform/uikit/UISprite.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/graphics/AssetFields.h"
#include "platform/graphics/Material.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

// Compares by pointer, so setting the same atlas again costs nothing. A new atlas can bring
// another texture and material, hence Rebatch in place of the MarkAsChanged used by the other
// setters. Forgetting the warned name lets the same missing name be reported once more for the new
// atlas.
void UISprite::SetAtlas(std::shared_ptr<UISpriteAtlas> atlas) {
    if (atlas == m_atlas) return;
    m_atlas = std::move(atlas);
    m_warnedName.clear();
    Rebatch();
}

void UISprite::SetSpriteName(const std::string& name) {
    if (name == m_spriteName) return;
    m_spriteName = name;
    // The result is dropped on purpose: the lookup is made for its warning, which then appears
    // when the name is set and not first at the next fill.
    GetAtlasSprite();
    MarkAsChanged();
}

// Without an atlas or a name this is null with no warning, as nothing has been asked for yet.
// m_warnedName holds the latest missing name, which keeps repeated fills from flooding the log.
const UISpriteData* UISprite::GetAtlasSprite() const {
    if (!m_atlas || m_spriteName.empty()) return nullptr;
    const UISpriteData* sprite = m_atlas->GetSprite(m_spriteName);
    if (!sprite && m_warnedName != m_spriteName) {
        // One warning per name: a missing sprite is looked up every fill.
        const_cast<UISprite*>(this)->m_warnedName = m_spriteName;
        if (auto* h = host::Host::CurrentOrNull())
            h->Log(host::LogType::Warning, "Failed to find sprite '" + m_spriteName + "' in atlas '" +
                                               m_atlas->Name() + "': nothing drawn.");
    }
    return sprite;
}

// An enum class can carry any int, and ReadFields casts numbers straight from JSON, so values such
// as 1 or 2 do arrive here and must be refused before they are stored.
void UISprite::SetType(SpriteType type) {
    if (type != SpriteType::Simple && type != SpriteType::Filled)
        throw std::invalid_argument("Failed to set the sprite type to " +
                                    std::to_string(static_cast<int>(type)) + ": it is Simple 0 or Filled 3.");
    if (type == m_type) return;
    m_type = type;
    MarkAsChanged();
}

// Goes through the int overload so that the range check stands in one place.
void UISprite::SetFlip(Flip flip) {
    SetFlip(static_cast<int>(flip));
}

void UISprite::SetFlip(int flip) {
    if (flip < 0 || flip > 3)
        throw std::invalid_argument("Failed to set the sprite flip to " + std::to_string(flip) +
                                    ": it is Nothing 0 to Both 3.");
    if (static_cast<Flip>(flip) == m_flip) return;
    m_flip = static_cast<Flip>(flip);
    MarkAsChanged();
}

void UISprite::SetFillDirection(FillDirection direction) {
    const int value = static_cast<int>(direction);
    if (value < 0 || value > 1)
        throw std::invalid_argument("Failed to set the fill direction to " + std::to_string(value) +
                                    ": it is Horizontal 0 or Vertical 1.");
    if (direction == m_fillDirection) return;
    m_fillDirection = direction;
    MarkAsChanged();
}

void UISprite::SetFillAmount(float amount) {
    // NaN becomes 0 before the comparison: std::clamp would pass it through, and as NaN never
    // equals itself, each later call would count as a change.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (amount == m_fillAmount) return;
    m_fillAmount = amount;
    MarkAsChanged();
}

void UISprite::SetInvert(bool invert) {
    if (invert == m_invert) return;
    m_invert = invert;
    MarkAsChanged();
}

// The sprite's own texture wins, then the "_MainTex" of whichever material is in use, then the
// atlas texture. As material() itself falls back to the atlas material, that one's texture comes
// before the atlas's own.
std::shared_ptr<host::Texture> UISprite::mainTexture() const {
    if (m_texture) return m_texture;
    if (auto mat = material(); mat && mat->GetTexture("_MainTex")) return mat->GetTexture("_MainTex");
    return m_atlas ? m_atlas->Texture() : nullptr;
}

std::shared_ptr<host::Material> UISprite::material() const {
    if (m_material) return m_material;
    return m_atlas ? m_atlas->SpriteMaterial() : nullptr;
}

// Shrinks the widget's rectangle by the sprite's padding, scaled from sprite pixels to widget
// units. With width 16 and paddings 2 and 2, the full width is 20; on a widget from 0 to 40 one
// pixel is 2 units, so the quad runs from 4 to 36.
glm::vec4 UISprite::DrawingDimensions() const {
    glm::vec4 d = UIWidget::DrawingDimensions();
    // Asks the atlas directly, not through GetAtlasSprite, so a size query logs no warning.
    const UISpriteData* s = m_atlas && !m_spriteName.empty() ? m_atlas->GetSprite(m_spriteName) : nullptr;
    if (!s) return d;
    const float pixelW = static_cast<float>(s->width + s->paddingLeft + s->paddingRight);
    const float pixelH = static_cast<float>(s->height + s->paddingTop + s->paddingBottom);
    // An empty sprite would divide by zero below, so it keeps the widget's rectangle.
    if (pixelW <= 0 || pixelH <= 0) return d;
    const float sx = (d.z - d.x) / pixelW;
    const float sy = (d.w - d.y) / pixelH;
    return {d.x + s->paddingLeft * sx, d.y + s->paddingBottom * sy, d.z - s->paddingRight * sx,
            d.w - s->paddingTop * sy};
}

// The size includes the padding, since DrawingDimensions takes it off again. Width 16 with
// paddings 2 and 2 at a pixelSize of 0.5 gives 10. The base step runs first so that the sprite's
// size is the last one set.
void UISprite::MakePixelPerfect() {
    UIWidget::MakePixelPerfect();
    const UISpriteData* s = GetAtlasSprite();
    if (!s) return;
    const float pixel = m_atlas->pixelSize;
    SetDimensions(static_cast<int>(std::lround((s->width + s->paddingLeft + s->paddingRight) * pixel)),
                  static_cast<int>(std::lround((s->height + s->paddingTop + s->paddingBottom) * pixel)));
}

// Atlas rows count from the top while v counts from the bottom, so the vertical edges are turned
// over. With y 64 and height 8 in a texture 128 high, bottom is 1 - 72/128 = 0.4375 and top is 1 -
// 64/128 = 0.5. An unknown sprite yields the whole texture.
glm::vec4 UISprite::OuterUV() const {
    const UISpriteData* s = m_atlas && !m_spriteName.empty() ? m_atlas->GetSprite(m_spriteName) : nullptr;
    if (!s) return {0, 0, 1, 1};
    const glm::vec2 size(m_atlas->TextureSize());
    return {s->x / size.x, 1.0f - (s->y + s->height) / size.y, (s->x + s->width) / size.x,
            1.0f - s->y / size.y};
}

glm::vec4 UISprite::FlippedUV() const {
    glm::vec4 uv = OuterUV();
    // Swapping opposite edges mirrors the picture while the vertices stay where they are.
    if (m_flip == Flip::Horizontally || m_flip == Flip::Both) std::swap(uv.x, uv.z);
    if (m_flip == Flip::Vertically || m_flip == Flip::Both) std::swap(uv.y, uv.w);
    return uv;
}

// Alpha comes from FinalAlpha, not from the colour's own alpha.
glm::vec4 UISprite::DrawColor() const {
    return {Color().r, Color().g, Color().b, FinalAlpha()};
}

// The corner order must match the vertex order in EmitQuad: bottom-left, top-left, top-right,
// bottom-right.
void UISprite::AddSimpleUVs(std::vector<glm::vec2>& uvs, const glm::vec4& uv) const {
    uvs.insert(uvs.end(), {{uv.x, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}});
}

void UISprite::EmitQuad(const glm::vec4& d, const glm::vec4& uv, bool simple, std::vector<glm::vec3>& verts,
                        std::vector<glm::vec2>& uvs, std::vector<glm::vec4>& cols) const {
    verts.insert(verts.end(), {{d.x, d.y, 0}, {d.x, d.w, 0}, {d.z, d.w, 0}, {d.z, d.y, 0}});
    // bRotate90 is tested first, so a turned simple quad skips the virtual step. The last branch
    // names UISprite:: explicitly, which keeps a derived override away from filled quads.
    if (simple && bRotate90)
        uvs.insert(uvs.end(), {{uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}, {uv.x, uv.y}});
    else if (simple)
        AddSimpleUVs(uvs, uv);
    else
        UISprite::AddSimpleUVs(uvs, uv);
    // The three lists must grow by four entries together, because a vertex is matched with its UV
    // and colour by index.
    const glm::vec4 c = DrawColor();
    cols.insert(cols.end(), {c, c, c, c});
}

void UISprite::SimpleFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                          std::vector<glm::vec4>& cols) {
    EmitQuad(DrawingDimensions(), FlippedUV(), true, verts, uvs, cols);
}

void UISprite::FilledFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                          std::vector<glm::vec4>& cols) {
    // An amount of 0 adds no vertices at all, rather than a quad without area.
    if (m_fillAmount <= 0) return;
    glm::vec4 d = DrawingDimensions();
    glm::vec4 uv = FlippedUV();
    // Positions and texture move together, so the shown part is not
    // stretched: x0/x1 with u0/u1 (indices 0 and 2), or y0/y1 with v0/v1.
    const int low = m_fillDirection == FillDirection::Horizontal ? 0 : 1;
    // In (x0, y0, x1, y1) the far edge of an axis lies two places after the near one.
    const int high = low + 2;
    const float a = m_fillAmount;
    // Inverting keeps the far edge (right or top) fixed and moves the near one. For a quad from 0
    // to 100 and an amount of 0.25, the plain fill covers 0 to 25 and the inverted one 75 to 100.
    // The formula also holds for flipped UVs, where the near value is the larger.
    if (m_invert) {
        d[low] = d[high] - (d[high] - d[low]) * a;
        uv[low] = uv[high] - (uv[high] - uv[low]) * a;
    } else {
        d[high] = d[low] + (d[high] - d[low]) * a;
        uv[high] = uv[low] + (uv[high] - uv[low]) * a;
    }
    EmitQuad(d, uv, false, verts, uvs, cols);
}

void UISprite::OnFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                      std::vector<glm::vec4>& cols) {
    // This check is what stops a missing sprite from drawing: OuterUV would otherwise fall back to
    // the whole texture. A derived fill that calls SimpleFill itself does not pass through it.
    if (!GetAtlasSprite()) return;
    if (m_type == SpriteType::Filled)
        FilledFill(verts, uvs, cols);
    else
        SimpleFill(verts, uvs, cols);
}

// The atlas is read before the name so that SetSpriteName searches the new one. Values go through
// the setters one at a time, so when one throws, the fields before it stay applied. A missing or
// null atlas keeps the present one.
void UISprite::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    if (auto it = fields.find("atlas"); it != fields.end() && !it->is_null()) {
        auto asset = host::AssetFields::Read<host::DataAsset>(*it, context);
        // Captures the context by reference, which is sound because the atlas reader calls the
        // loader during the read and does not keep it.
        host::AssetLoader siblings = [&context](const std::string& path, host::AssetKind kind) {
            return context.LoadAsset(path, kind);
        };
        auto atlas = UISpriteAtlas::FromDataAsset(*asset, siblings);
        // Stored after the atlas was built, so a failed read leaves the old asset and atlas
        // paired.
        m_atlasAsset = asset;
        SetAtlas(std::move(atlas));
    }
    if (auto it = fields.find("spriteName"); it != fields.end() && it->is_string())
        SetSpriteName(it->get<std::string>());
    if (fields.contains("spriteType"))
        SetType(host::IntegerField<SpriteType>(fields["spriteType"], "spriteType"));
    if (fields.contains("flip")) SetFlip(host::IntegerField<int>(fields["flip"], "flip"));
    if (fields.contains("fillDirection"))
        SetFillDirection(host::IntegerField<FillDirection>(fields["fillDirection"], "fillDirection"));
    // Starts from the current amount, so a read that leaves it untouched makes the setter do
    // nothing.
    float amount = m_fillAmount;
    ReadFloat(fields, "fillAmount", amount);
    SetFillAmount(amount);
    bool invert = m_invert;
    ReadBool(fields, "invert", invert);
    SetInvert(invert);
    UIWidget::ReadFields(fields, context);
}

nlohmann::json UISprite::WriteFields() const {
    nlohmann::json out = UIWidget::WriteFields();
    // SetAtlas does not touch m_atlasAsset, so the asset may belong to an earlier atlas. Comparing
    // the paths keeps a stale one from being written; the key is then left out.
    if (m_atlasAsset && m_atlas && m_atlasAsset->Path() == m_atlas->SourcePath())
        out["atlas"] = host::AssetFields::Write(m_atlasAsset);
    out["spriteName"] = m_spriteName;
    out["spriteType"] = static_cast<int>(m_type);
    out["flip"] = static_cast<int>(m_flip);
    out["fillDirection"] = static_cast<int>(m_fillDirection);
    out["fillAmount"] = m_fillAmount;
    out["invert"] = m_invert;
    return out;
}

}  // namespace uikit
