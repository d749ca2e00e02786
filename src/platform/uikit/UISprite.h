#pragma once
#include <memory>
#include <string>

#include "platform/uikit/UISpriteAtlas.h"
#include "platform/uikit/UIWidget.h"

namespace uikit {

enum class SpriteType { Simple = 0, Filled = 3 };
enum class FillDirection { Horizontal = 0, Vertical = 1 };
enum class Flip { Nothing = 0, Horizontally = 1, Vertically = 2, Both = 3 };

// A widget showing one sprite of an atlas, whole or filled part of the way.
// Template fields: those of UIWidget and "atlas" (entry path of the atlas
// data asset), "spriteName", "spriteType", "flip", "fillDirection",
// "fillAmount", "invert".
class UISprite : public UIWidget {
public:
    const std::shared_ptr<UISpriteAtlas>& Atlas() const { return m_atlas; }
    void SetAtlas(std::shared_ptr<UISpriteAtlas> atlas);
    const std::string& SpriteName() const { return m_spriteName; }
    // An unknown name draws nothing, with one warning per name.
    void SetSpriteName(const std::string& name);
    // The atlas entry of the sprite name; null when unknown.
    const UISpriteData* GetAtlasSprite() const;

    SpriteType Type() const { return m_type; }
    void SetType(SpriteType type);
    Flip GetFlip() const { return m_flip; }
    // A flip outside 0 to 3 throws std::invalid_argument and changes nothing.
    void SetFlip(Flip flip);
    void SetFlip(int flip);
    FillDirection GetFillDirection() const { return m_fillDirection; }
    void SetFillDirection(FillDirection direction);
    float FillAmount() const { return m_fillAmount; }
    // Clamped to 0 to 1.
    void SetFillAmount(float amount);
    bool Invert() const { return m_invert; }
    void SetInvert(bool invert);
    // A simple fill samples the picture turned by 90 degrees: the corners
    // BL, TL, TR, BR take the picture's TL, TR, BR, BL.
    bool bRotate90 = false;

    std::shared_ptr<host::Texture> mainTexture() const override;
    std::shared_ptr<host::Material> material() const override;
    glm::vec4 DrawingDimensions() const override;
    // Its size becomes the sprite's pixels.
    void MakePixelPerfect() override;
    void OnFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs,
                std::vector<glm::vec4>& cols) override;

    // The sprite's rectangle in UV space (left, bottom, right, top), flip
    // not applied.
    glm::vec4 OuterUV() const;

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    // The simple quad: vertices bottom-left, top-left, top-right,
    // bottom-right with the matching corners of `uv` (left, bottom, right,
    // top). Derived sprites call it from their own fill.
    void SimpleFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs, std::vector<glm::vec4>& cols);
    void FilledFill(std::vector<glm::vec3>& verts, std::vector<glm::vec2>& uvs, std::vector<glm::vec4>& cols);
    // The UV step of the simple quad; a sprite drawn turned overrides it.
    virtual void AddSimpleUVs(std::vector<glm::vec2>& uvs, const glm::vec4& uv) const;
    // The UV rectangle with the flip applied.
    glm::vec4 FlippedUV() const;
    glm::vec4 DrawColor() const;

private:
    // One quad over `d` (x0, y0, x1, y1) with the corners of `uv`; the
    // simple fill goes through the overridable UV step.
    void EmitQuad(const glm::vec4& d, const glm::vec4& uv, bool simple, std::vector<glm::vec3>& verts,
                  std::vector<glm::vec2>& uvs, std::vector<glm::vec4>& cols) const;

    std::shared_ptr<UISpriteAtlas> m_atlas;
    // The data asset the atlas was read from, so a clone shares it.
    std::shared_ptr<host::DataAsset> m_atlasAsset;
    std::string m_spriteName;
    std::string m_warnedName;
    SpriteType m_type = SpriteType::Simple;
    Flip m_flip = Flip::Nothing;
    FillDirection m_fillDirection = FillDirection::Horizontal;
    float m_fillAmount = 1;
    bool m_invert = false;
};

}  // namespace uikit
