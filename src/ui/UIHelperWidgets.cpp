/*
 * Changes the look and response of widgets: button sprites and states, colours, textures, flips,
 * sizes, layers and anchors. Methods that take a scene object fetch the component they need
 * through ComponentOf, and those that take a component check it with Live, so a null, destroyed or
 * unfitting target is skipped without an error. Layer changes run through SetLayerTree, which
 * covers a whole subtree. DisableResponse and EnableResponse build on SetPanelLayer and move a
 * panel between two named layers.
 */
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRect.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "script/ResLoader.h"
#include "ui/UIHelper.h"
#include "widgets/SetStars.h"
#include "widgets/UIButtonStateColor.h"

namespace FrameWork {

namespace {

bool Live(const host::Component* c) {
    return c && !c->IsDestroyed();
}
bool Live(const host::SceneObject* o) {
    return o && !o->IsDestroyed();
}

template <class T>
std::shared_ptr<T> ComponentOf(host::SceneObject* go) {
    // Live is asked first because GetComponent is called on the object itself; a dead object gives
    // null just like a missing component, so callers need one test.
    return Live(go) ? go->GetComponent<T>() : nullptr;
}

// Recurses through the children, so the object and all its descendants end on the same layer and
// earlier differences between them are lost.
void SetLayerTree(host::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (const auto& child : object.transform().Children()) SetLayerTree(*child, layer);
}

void SetSpriteColorFromState(host::SceneObject* go, bool selected) {
    auto sprite = ComponentOf<uikit::UISprite>(go);
    auto colors = ComponentOf<Lumara::UIButtonStateColor>(go);
    // Both components must sit on the same object; with either one missing the colour stays as it
    // is.
    if (sprite && colors) sprite->SetColor(selected ? colors->Selected : colors->Normal);
}

}  // namespace

void UIHelper::SetSpriteName(uikit::UIButton* btn, const std::string& name) {
    if (Live(btn) && !name.empty()) btn->normalSprite = name;
}

void UIHelper::SetHiLightSpriteName(uikit::UIButton* btn, const std::string& name) {
    // An empty name keeps the current sprites. Hover and pressed get the same name, and the normal
    // sprite is left to SetSpriteName.
    if (!Live(btn) || name.empty()) return;
    btn->hoverSprite = name;
    btn->pressedSprite = name;
}

void UIHelper::SetUITexture(uikit::UITexture* uiTex, const std::string& path, ResLoader* loader) {
    if (!Live(uiTex) || !loader) return;
    // A texture that does not load leaves the one already shown in place.
    if (auto texture = loader->Load<host::Texture>(path)) uiTex->SetMainTexture(texture);
}

void UIHelper::HighLightButton(uikit::UIButton* btn, const glm::vec4& targetColor) {
    if (Live(btn)) btn->SetDefaultColor(targetColor);
}

// Does the same as HighLightButton: whether the button gets brighter or darker depends only on the
// colour passed in.
void UIHelper::DarkenButton(uikit::UIButton* btn, const glm::vec4& targetColor) {
    HighLightButton(btn, targetColor);
}

// Unlike the overload with a colour, this one puts the button in its Normal state.
void UIHelper::DarkenButton(host::SceneObject* btnGO) {
    if (auto button = ComponentOf<uikit::UIButton>(btnGO)) button->SetState(uikit::ButtonState::Normal, true);
}

void UIHelper::SetSpriteColorSelected(host::SceneObject* go) {
    SetSpriteColorFromState(go, true);
}

void UIHelper::SetSpriteColorNormal(host::SceneObject* go) {
    SetSpriteColorFromState(go, false);
}

// Changes the button's state only, while SetButtonDisabled switches its enabled flag, the one that
// SetButtonNormal turns on again.
void UIHelper::SetButtonStateDisabled(host::SceneObject* go) {
    if (auto button = ComponentOf<uikit::UIButton>(go)) button->SetState(uikit::ButtonState::Disabled, true);
}

void UIHelper::SetButtonDisabled(host::SceneObject* go) {
    if (auto button = ComponentOf<uikit::UIButton>(go)) button->SetIsEnabled(false);
}

void UIHelper::SetButtonNormal(host::SceneObject* go) {
    if (auto button = ComponentOf<uikit::UIButton>(go)) button->SetIsEnabled(true);
}

void UIHelper::SetBoxColliderEnabel(host::SceneObject* go, bool enable) {
    if (auto box = ComponentOf<host::BoxCollider>(go)) box->SetEnabled(enable);
}

void UIHelper::SetUITextureGray(uikit::UITexture* tex, bool bGray) {
    // Gray means an opaque black tint and the other case opaque white, so a tint set earlier is
    // not kept.
    if (Live(tex)) tex->SetColor(bGray ? glm::vec4(0, 0, 0, 1) : glm::vec4(1, 1, 1, 1));
}

void UIHelper::SetSpriteFlip(uikit::UISprite* sprite, int flipValue) {
    if (!Live(sprite)) return;
    // A value outside the flips draws as none, and moves as none.
    const bool known = flipValue >= 0 && flipValue <= 3;
    sprite->SetFlip(known ? flipValue : 0);
    const float w = static_cast<float>(sprite->Width());
    const float h = static_cast<float>(sprite->Height());
    const auto flip = sprite->GetFlip();
    const bool horizontal = flip == uikit::Flip::Horizontally || flip == uikit::Flip::Both;
    const bool vertical = flip == uikit::Flip::Vertically || flip == uikit::Flip::Both;
    // The offset depends on the flip and the size and is added to the current position, so each
    // call moves the sprite again. At 100 by 40, no flip adds (-12, 16) and both flips add (12 -
    // 100, 40 - 16) = (-88, 24).
    sprite->transform().localPosition += glm::vec3(horizontal ? 12 - w : -12, vertical ? h - 16 : 16, 0);
}

void UIHelper::SetUITextureUV(uikit::UITexture* uitex, float x, float y, float width, float height) {
    if (Live(uitex)) uitex->SetUVRect(glm::vec4(x, y, width, height));
}

void UIHelper::ResizeSprite(uikit::UISprite* sprite, int targetHeight) {
    if (!Live(sprite)) return;
    // Resized first so that the ratio comes from the sprite's native size and not from an earlier
    // stretch. A native 100 by 30 with target height 20 gives 66.67, cut to a width of 66.
    sprite->MakePixelPerfect();
    const float ratio = static_cast<float>(sprite->Width()) / static_cast<float>(sprite->Height());
    sprite->SetDimensions(static_cast<int>(ratio * static_cast<float>(targetHeight)), targetHeight);
}

void UIHelper::SetInputType(uikit::UIInput* input, int type) {
    if (!Live(input)) return;
    // Filename is taken as the highest validation value; a number outside the range falls back to
    // None.
    const bool known = type >= 0 && type <= static_cast<int>(uikit::InputValidation::Filename);
    input->SetValidation(known ? type : static_cast<int>(uikit::InputValidation::None));
}

void UIHelper::SetStarNum(host::SceneObject* go, int num) {
    if (auto stars = ComponentOf<Lumara::SetStars>(go)) stars->SetStarNum(num);
}

void UIHelper::SetLayer(host::SceneObject* go, int layer) {
    if (!Live(go)) return;
    // Checked once ahead of the walk, since SetLayerTree does not check the index itself.
    host::Layers::CheckIndex(layer, "set the layer of '" + go->Name() + "' to");
    SetLayerTree(*go, layer);
}

void UIHelper::SetPanelLayer(host::SceneObject* go, const char* layerName) {
    if (!Live(go)) return;
    uikit::UIPanel* panel = uikit::UIPanel::Find(go->transform());
    if (!panel) return;
    const int layer = host::Host::Current().LayerTable().NameToLayer(layerName);
    // The walk starts at the panel that was found, not at the object passed in, so the panel's
    // other children change layer too. A negative index means the name has no layer, and nothing
    // is changed.
    if (layer >= 0) SetLayerTree(*panel->Object(), layer);
}

void UIHelper::DisableResponse(host::SceneObject* go) {
    SetPanelLayer(go, "Sivrel_NoEvent");
}

// Puts the panel's tree on one fixed layer; the layers its objects had before DisableResponse are
// not remembered.
void UIHelper::EnableResponse(host::SceneObject* go) {
    SetPanelLayer(go, "Sivrel");
}

void UIHelper::SetAnchorPoint(uikit::AnchorPoint* anchorPoint, int absolute) {
    if (anchorPoint) anchorPoint->absolute = absolute;
}

}  // namespace FrameWork
