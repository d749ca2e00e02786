/*
 * Walks a scene subtree depth first and turns it into nested JSON, one object entry holding its
 * components and then its children. ObjectJson recurses over the children and passes living
 * components to ComponentJson, which probes the toolkit types with dynamic_cast and lets the
 * matching helpers append keys to the same entry. The keys come out in the order they are
 * assigned, because the JSON type is the ordered one, so moving a line here changes the dump's
 * text. Geometry and colours go through Tidy or Vec, which round them.
 */
#include "platform/uikit/UIDump.h"

#include <cmath>

#include "platform/graphics/Material.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIButtonSound.h"
#include "platform/uikit/UIDrawCall.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/Localization.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILocalize.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UITypewriter.h"
#include "platform/uikit/UIWidget.h"

namespace uikit {

namespace {

using Json = nlohmann::ordered_json;

// Values rounded to 1/10000 so a dump compares as text across builds.
double Tidy(float v) {
    // Rounds in double: 0.1f widens to about 0.10000000149, times 10000 rounds to 1000, and the
    // division gives the double 0.1, which prints short.
    const double r = std::round(static_cast<double>(v) * 10000.0) / 10000.0;
    // A small negative such as -0.00001 rounds to -0.0; that equals 0, so it is replaced by plain
    // 0.0 and the sign does not show up as a difference in the text.
    return r == 0 ? 0.0 : r;
}

// Takes a glm vector of any size, since length() is the type's static component count; a vec4
// gives an array of four rounded numbers.
template <class V>
Json Vec(const V& v) {
    Json out = Json::array();
    for (int i = 0; i < V::length(); ++i) out.push_back(Tidy(v[i]));
    return out;
}

// Cuts each corner to x and y and keeps the order in which Corners holds them.
Json CornersJson(const Corners& corners) {
    Json out = Json::array();
    for (const auto& c : corners) out.push_back(Vec(glm::vec2(c)));
    return out;
}

// The render texture wins when both are set; with neither the name is an empty string, so the key
// is still present in the dump.
std::string TextureName(const std::shared_ptr<host::Texture>& texture,
                        const std::shared_ptr<host::RenderTexture>& renderTexture) {
    if (renderTexture) return renderTexture->Name();
    return texture ? texture->Name() : std::string();
}

// Indexed directly with the enum's integer value, without a range check. The order here must match
// the enumerators, and a new pivot needs an entry.
const char* kPivotNames[] = {"TopLeft", "Top",        "TopRight", "Left",       "Center",
                             "Right",   "BottomLeft", "Bottom",   "BottomRight"};
const char* kFlipNames[] = {"Nothing", "Horizontally", "Vertically", "Both"};

// Appends the keys shared by UIRect types. ComponentJson calls it before Widget and Panel, so
// these keys stand ahead of theirs.
void Rect(Json& out, UIRect& rect) {
    out["localCorners"] = CornersJson(rect.LocalCorners());
    out["worldCorners"] = CornersJson(rect.WorldCorners());
    out["alpha"] = Tidy(rect.Alpha());
    out["finalAlpha"] = Tidy(rect.FinalAlpha());
    out["anchored"] = rect.IsAnchored();
    // A callback has no JSON form, so the dump tells whether one is set.
    out["anchorCallback"] = static_cast<bool>(rect.OnAnchorCallback);
}

// These three tables are indexed by enum value like the pivot names and must follow the
// enumerators' order.
const char* kOverflowNames[] = {"ShrinkContent", "ClampContent", "ResizeFreely", "ResizeHeight"};
const char* kFontStyleNames[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};
const char* kEffectNames[] = {"None", "Shadow", "Outline", "Outline8"};

void Label(Json& out, UILabel& label, const DumpOptions& options) {
    out["text"] = label.text();
    out["processedText"] = label.processedText();
    out["printedSize"] = Vec(label.printedSize());
    out["overflow"] = kOverflowNames[static_cast<int>(label.overflowMethod())];
    // The bitmap font is asked first, so it hides a TrueType font when both are set; without
    // either the name is empty.
    out["font"] = label.bitmapFont()     ? label.bitmapFont()->Name()
                  : label.trueTypeFont() ? label.trueTypeFont()->Name()
                                         : std::string();
    out["fontSize"] = label.fontSize();
    out["finalFontSize"] = label.finalFontSize();
    out["fontStyle"] = kFontStyleNames[static_cast<int>(label.fontStyle())];
    out["effect"] = kEffectNames[static_cast<int>(label.effectStyle())];
    out["gradient"] = label.applyGradient();
    // Both spacing modes share one key with a two-number array; the flag decides which pair is
    // read, and the pair not in use is left out of the dump.
    out["spacing"] = label.useFloatSpacing() ? Vec(glm::vec2(label.floatSpacingX(), label.floatSpacingY()))
                                             : Vec(glm::vec2(label.spacingX(), label.spacingY()));
    out["fitPunctuation"] = label.fitPunctuation;
    out["nBaseLineOff"] = label.nBaseLineOff;
    out["maxWidth"] = label.maxWidth;
    out["needRerange"] = label.needRerange;
    if (options.vertices) out["glyphQuads"] = static_cast<int>(label.GlyphQuadCount());
}

// Appends the widget keys first and then those of the concrete kind, so a sprite, texture or label
// entry begins like that of a plain widget.
void Widget(Json& out, UIWidget& w, const DumpOptions& options) {
    out["width"] = w.Width();
    out["height"] = w.Height();
    out["pivot"] = kPivotNames[static_cast<int>(w.GetPivot())];
    out["color"] = Vec(w.Color());
    out["depth"] = w.Depth();
    out["raycastDepth"] = w.RaycastDepth();
    out["drawingDimensions"] = Vec(w.DrawingDimensions());
    out["visible"] = w.IsVisible();
    out["vertexCount"] = static_cast<int>(w.Geometry().verts.size());
    // The vertex count is written in either case; the arrays themselves are optional because they
    // grow with the geometry. Vertices are cut to x and y.
    if (options.vertices) {
        Json verts = Json::array();
        for (const auto& v : w.Geometry().verts) verts.push_back(Vec(glm::vec2(v)));
        Json uvs = Json::array();
        for (const auto& uv : w.Geometry().uvs) uvs.push_back(Vec(uv));
        out["vertices"] = std::move(verts);
        out["uvs"] = std::move(uvs);
    }
    // The cast gives null for another kind of widget, which then skips the block and has no sprite
    // keys at all.
    if (auto* sprite = dynamic_cast<UISprite*>(&w)) {
        out["atlas"] = sprite->Atlas() ? sprite->Atlas()->Name() : std::string();
        out["spriteName"] = sprite->SpriteName();
        // Types other than Filled are reported as "Simple".
        out["spriteType"] = sprite->Type() == SpriteType::Filled ? "Filled" : "Simple";
        out["flip"] = kFlipNames[static_cast<int>(sprite->GetFlip())];
        out["fill"] = Json{
            {"direction", sprite->GetFillDirection() == FillDirection::Vertical ? "Vertical" : "Horizontal"},
            {"amount", Tidy(sprite->FillAmount())},
            {"invert", sprite->Invert()}};
        out["rotate90"] = sprite->bRotate90;
    }
    if (auto* texture = dynamic_cast<UITexture*>(&w)) {
        out["texture"] = TextureName(texture->mainTexture(), texture->mainRenderTexture());
        out["uvRect"] = Vec(texture->UVRect());
    }
    if (auto* label = dynamic_cast<UILabel*>(&w)) Label(out, *label, options);
}

Json DrawCallJson(const UIDrawCall& dc) {
    const auto& material = dc.DynamicMaterial();
    return Json{{"material", material ? material->Name() : std::string()},
                {"shader", dc.Shader() ? dc.Shader()->DeclaredName() : std::string()},
                {"texture", TextureName(dc.MainTexture(), dc.MainRenderTexture())},
                {"clipRect", dc.clipped ? Vec(dc.clipRect) : Json(nullptr)},
                {"renderQueue", dc.renderQueue},
                {"finalRenderQueue", dc.FinalRenderQueue()},
                {"widgetCount", dc.WidgetCount()},
                {"vertexCount", dc.VertexCount()},
                {"layer", dc.Object() ? dc.Object()->Layer() : -1}};
}

void Panel(Json& out, UIPanel& panel) {
    out["depth"] = panel.Depth();
    out["clipping"] = panel.HasClipping() ? "SoftClip" : "None";
    out["baseClipRegion"] = Vec(panel.BaseClipRegion());
    out["clipOffset"] = Vec(panel.ClipOffset());
    out["finalClipRegion"] = Vec(panel.FinalClipRegion());
    out["viewSize"] = Vec(panel.GetViewSize());
    out["clipCount"] = panel.ClipCount();
    out["sortingOrder"] = panel.sortingOrder;
    // Written as the enum's number, unlike the clipping above it, which is written as a word.
    out["renderQueue"] = static_cast<int>(panel.renderQueue);
    out["startingRenderQueue"] = panel.startingRenderQueue;
    const auto bottomTarget = panel.clipBottomTarget();
    // The target is given by its object's path, which can be looked up in the same dump; an empty
    // string means there is no target.
    out["clipBottomTarget"] = bottomTarget ? bottomTarget->Object()->Path() : std::string();
    out["clipBottomOffset"] = Tidy(panel.clipBottomOffset);
    out["drawClipRegion"] = Vec(panel.DrawClipRegion());
    out["restrictRebound"] = panel.RestrictRebound;
    // Draw calls keep the order of the panel's own list.
    Json calls = Json::array();
    for (const auto* dc : panel.DrawCalls()) calls.push_back(DrawCallJson(*dc));
    out["drawCalls"] = std::move(calls);
}

// The tests are separate ifs, not a chain, because one component can match several types: a widget
// that is also a dump source gets the rect keys, the widget keys and then its own. A later
// assignment to an existing key replaces the value but keeps its place.
Json ComponentJson(host::Component& c, const DumpOptions& options) {
    Json out{{"type", c.TypeName()}, {"enabled", c.Enabled()}};
    if (auto* root = dynamic_cast<UIRoot*>(&c)) {
        out["manualWidth"] = root->manualWidth;
        out["manualHeight"] = root->manualHeight;
        out["activeHeight"] = root->ActiveHeight();
        out["scale"] = root->Scale();
        // Language and dictionary size come from Localization's static functions, not from this
        // root, so several roots in one dump repeat the same values.
        out["language"] = Localization::language();
        out["dictionarySize"] = static_cast<int>(Localization::dictionary().size());
    }
    if (auto* localize = dynamic_cast<UILocalize*>(&c)) out["key"] = localize->key;
    if (auto* typewriter = dynamic_cast<UITypewriter*>(&c)) {
        out["typingOffset"] = typewriter->typingOffset();
        out["fadeCount"] = static_cast<int>(typewriter->fades().size());
        out["pauseOffset"] = typewriter->mPauseOffset;
        out["autoPause"] = typewriter->mAutoPause;
        out["isPause"] = typewriter->isPause();
    }
    if (auto* sound = dynamic_cast<UIButtonSound*>(&c)) out["soundID"] = sound->soundID;
    if (auto* rect = dynamic_cast<UIRect*>(&c)) Rect(out, *rect);
    if (auto* widget = dynamic_cast<UIWidget*>(&c)) Widget(out, *widget, options);
    if (auto* panel = dynamic_cast<UIPanel*>(&c)) Panel(out, *panel);
    if (auto* events = dynamic_cast<UIEventCamera*>(&c)) events->DumpInto(out);
    // Comes last, so a control's own keys follow the common ones and can replace their values.
    if (auto* source = dynamic_cast<UIDumpSource*>(&c)) source->DumpInto(out);
    return out;
}

// Builds the entry for one object and calls itself for the children, so the recursion goes as deep
// as the tree.
Json ObjectJson(const host::SceneObject& object, const DumpOptions& options) {
    std::string layerName;
    // Layer names belong to the host; without a current one the name stays empty and the layer
    // number still identifies the layer.
    if (auto* h = host::Host::CurrentOrNull()) layerName = h->LayerTable().LayerToName(object.Layer());
    Json out{{"path", object.Path()},
             {"activeSelf", object.ActiveSelf()},
             {"activeInHierarchy", object.ActiveInHierarchy()},
             {"layer", object.Layer()},
             {"layerName", layerName}};
    Json components = Json::array();
    // Destroyed components can still be in the list, so they are filtered out here, as destroyed
    // children are below. Inactive ones stay, with their flags telling so.
    for (const auto& c : object.Components())
        if (!c->IsDestroyed()) components.push_back(ComponentJson(*c, options));
    out["components"] = std::move(components);
    Json children = Json::array();
    for (const auto& child : object.transform().Children())
        if (!child->IsDestroyed()) children.push_back(ObjectJson(*child, options));
    out["children"] = std::move(children);
    return out;
}

}  // namespace

nlohmann::ordered_json Dump(const host::SceneObject& root, const DumpOptions& options) {
    return ObjectJson(root, options);
}

}  // namespace uikit
