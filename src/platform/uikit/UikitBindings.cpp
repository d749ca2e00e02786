/*
 * Exposes the widget classes, their enums and a few static helpers to Lua as the module "uikit".
 * RegisterUikitBindings creates the module and hands it to one Bind function after another, each
 * adding a group of related types. Small helpers convert at the border: raw component pointers
 * become shared ones, corner arrays become lists, and colours change type. Where a script may pass
 * no object, the wrappers test for null before they dereference it, as the C++ side often takes
 * references.
 */
#include "platform/uikit/UikitBindings.h"

#include <memory>
#include <vector>

#include "platform/graphics/Material.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/lua/Color.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/uikit/UIDrawCall.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitControlBindings.h"
#include "platform/uikit/UikitEventBindings.h"
#include "platform/uikit/UikitLocalizeBindings.h"
#include "platform/uikit/UikitScrollBindings.h"

namespace uikit {

namespace {

using TransformPtr = std::shared_ptr<host::Transform>;

// Components are shared with their objects; the scripts get the same userdata
// for the same component.
template <class T>
std::shared_ptr<T> Shared(T* component) {
    // A destroyed component can still be in memory while something shares it. It is reported as
    // null here, so scripts do not get a handle to it.
    if (!component || component->IsDestroyed()) return nullptr;
    // shared_from_this joins the ownership that already exists; building a new shared_ptr from the
    // raw pointer would start a second count and delete the component twice. The static cast is
    // enough because the pointer came in as a T.
    return std::static_pointer_cast<T>(component->shared_from_this());
}

// Copies the corners in their array order. For a UIWidget's local corners that is bottom left, top
// left, top right, bottom right.
std::vector<glm::vec3> AsList(const Corners& corners) {
    return {corners.begin(), corners.end()};
}

// Channels go across in the order red, green, blue, alpha, with no scaling or clamping here.
// FromColor is the exact mirror, so a change to one needs the same change in the other.
luab::Color ToColor(const glm::vec4& c) {
    return {c.r, c.g, c.b, c.a};
}

glm::vec4 FromColor(const luab::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

// Uses the aliasing form of shared_ptr: it points at the transform but shares ownership of the
// scene object. A script that holds the transform therefore keeps the whole object alive, and the
// transform is not deleted on its own.
TransformPtr TransformOf(host::SceneObject* object) {
    return object ? TransformPtr(object->shared_from_this(), &object->transform()) : nullptr;
}

// Scripts use the names, and each name takes its number from the C++ enumerator. An enumerator
// added in C++ has no name in Lua until it is listed here as well. Widget templates store the
// pivot and aspect mode as integers, so renumbering those would leave scripts working by name but
// change what saved templates mean.
void BindEnums(luab::Module& module) {
    module.Enum<Pivot>("Pivot")
        .Value("TopLeft", Pivot::TopLeft)
        .Value("Top", Pivot::Top)
        .Value("TopRight", Pivot::TopRight)
        .Value("Left", Pivot::Left)
        .Value("Center", Pivot::Center)
        .Value("Right", Pivot::Right)
        .Value("BottomLeft", Pivot::BottomLeft)
        .Value("Bottom", Pivot::Bottom)
        .Value("BottomRight", Pivot::BottomRight);
    module.Enum<AspectRatioSource>("AspectRatioSource")
        .Value("Free", AspectRatioSource::Free)
        .Value("BasedOnWidth", AspectRatioSource::BasedOnWidth)
        .Value("BasedOnHeight", AspectRatioSource::BasedOnHeight);
    // These are the values that UIRect's updateAnchors property takes and returns.
    module.Enum<AnchorUpdate>("AnchorUpdate")
        .Value("OnEnable", AnchorUpdate::OnEnable)
        .Value("OnStart", AnchorUpdate::OnStart)
        .Value("OnUpdate", AnchorUpdate::OnUpdate);
    module.Enum<Clipping>("Clipping").Value("None", Clipping::None).Value("SoftClip", Clipping::SoftClip);
    module.Enum<RenderQueue>("RenderQueue")
        .Value("Automatic", RenderQueue::Automatic)
        .Value("StartAt", RenderQueue::StartAt)
        .Value("Explicit", RenderQueue::Explicit);
    module.Enum<SpriteType>("SpriteType")
        .Value("Simple", SpriteType::Simple)
        .Value("Filled", SpriteType::Filled);
    module.Enum<FillDirection>("FillDirection")
        .Value("Horizontal", FillDirection::Horizontal)
        .Value("Vertical", FillDirection::Vertical);
    // UISprite's flip setter takes a plain integer, not this type, so what a script passes there
    // ends up as a number.
    module.Enum<Flip>("Flip")
        .Value("Nothing", Flip::Nothing)
        .Value("Horizontally", Flip::Horizontally)
        .Value("Vertically", Flip::Vertically)
        .Value("Both", Flip::Both);
}

void BindRootAndRect(luab::Module& module) {
    // Plain fields are bound by member pointer, while activeHeight and pixelSizeAdjustment are
    // worked out by a call and get no setter. The root goes through Shared, so a missing or
    // destroyed root reads as null.
    module.Class<UIRoot, host::Component>("UIRoot")
        .Property("manualWidth", &UIRoot::manualWidth)
        .Property("manualHeight", &UIRoot::manualHeight)
        .Property("fitWidth", &UIRoot::fitWidth)
        .Property("activeHeight", [](const UIRoot& r) { return r.ActiveHeight(); })
        .Property("pixelSizeAdjustment", [](const UIRoot& r) { return r.PixelSizeAdjustment(); })
        .StaticProperty("root", [] { return Shared(UIRoot::Root()); })
        .StaticMethod("GetScreenSize", [] { return glm::vec2(UIRoot::ScreenSize()); });

    using A = AnchorPoint;
    // Assigning target sends the present relative and absolute back through Set, so only the
    // target changes. A null transform is passed on as a null object, which leaves the anchor
    // without a target.
    module.Class<AnchorPoint>("AnchorPoint")
        .Property(
            "target", [](const A& a) { return TransformOf(a.Target()); },
            [](A& a, TransformPtr t) { a.Set(t ? t->Owner() : nullptr, a.relative, a.absolute); })
        .Property("relative", &A::relative)
        .Property("absolute", &A::absolute)
        .Method("Set", [](A& a, TransformPtr t, float relative, int absolute) {
            // Sets all three values in one call, where the separate properties would take three
            // assignments. A null transform is again turned into a null object.
            a.Set(t ? t->Owner() : nullptr, relative, absolute);
        });

    // Anchor points are members of their rectangle: the script's handle
    // shares the rectangle's life.
    auto anchor = [](AnchorPoint UIRect::*member) {
        // The getter takes a shared_ptr because it needs the rectangle's ownership to build the
        // handle. The result points at the member itself and nothing is copied, so a script that
        // writes leftAnchor.absolute changes the rectangle's own anchor. The captured member
        // pointer selects which of the four anchors is returned.
        return
            [member](std::shared_ptr<UIRect> r) { return std::shared_ptr<AnchorPoint>(r, &((*r).*member)); };
    };
    // Alpha and SetAlpha are virtual, so binding them on the base still runs the override: on a
    // widget, writing alpha goes through SetColor and clears the cached alpha of the widgets
    // below. The corner properties return fresh lists, so editing one does not move the rectangle.
    // SetAnchor takes its offsets in the order left, bottom, right, top.
    module.Class<UIRect, host::Component>("UIRect")
        .Property("leftAnchor", anchor(&UIRect::leftAnchor))
        .Property("rightAnchor", anchor(&UIRect::rightAnchor))
        .Property("bottomAnchor", anchor(&UIRect::bottomAnchor))
        .Property("topAnchor", anchor(&UIRect::topAnchor))
        .Property(
            "updateAnchors", [](const UIRect& r) { return r.updateAnchors; },
            [](UIRect& r, AnchorUpdate u) { r.updateAnchors = u; })
        .Property("isAnchored", [](const UIRect& r) { return r.IsAnchored(); })
        .Property("alpha", &UIRect::Alpha, &UIRect::SetAlpha)
        .Property("finalAlpha", [](const UIRect& r) { return r.FinalAlpha(); })
        .Property("localCorners", [](const UIRect& r) { return AsList(r.LocalCorners()); })
        .Property("worldCorners", [](const UIRect& r) { return AsList(r.WorldCorners()); })
        .Property("OnAnchorCallback", &UIRect::OnAnchorCallback)
        .Method("UpdateAnchors", [](UIRect& r) { r.UpdateAnchors(); })
        .Method("SetAnchor", [](UIRect& r, TransformPtr t, int left, int bottom, int right,
                                int top) { r.SetAnchor(t ? t->Owner() : nullptr, left, bottom, right, top); })
        .Method("ClearAnchors", [](UIRect& r) { r.ClearAnchors(); })
        .Method("GetSides", [](const UIRect& r, TransformPtr relativeTo) {
            // A null transform is passed on as a null pointer instead of being refused here.
            // OnAnchor in UIWidget reads a Sides as left, top, right, bottom, and the list keeps
            // the array's order.
            const Sides s = r.GetSides(relativeTo.get());
            return std::vector<glm::vec3>(s.begin(), s.end());
        });
}

// Assignments go through the C++ setters, so a script meets the same limits as C++ code: a width
// of 1 reads back as 2, and a negative one throws std::invalid_argument. The exception is
// autoResizeBoxCollider, a plain field: setting it resizes nothing until the dimensions next
// change or ResizeCollider is called.
void BindWidget(luab::Module& module) {
    using W = UIWidget;
    // SetPivot has two overloads, so a lambda picks the enum one where a bare member pointer would
    // be ambiguous. The color getter builds a new value: changing a channel on it does not reach
    // the widget until the whole colour is assigned back. Texture, material and shader call
    // virtual functions, so derived widgets answer with their own.
    module.Class<UIWidget, UIRect>("UIWidget")
        .Property("width", &W::Width, &W::SetWidth)
        .Property("height", &W::Height, &W::SetHeight)
        .Property(
            "pivot", [](const W& w) { return w.GetPivot(); }, [](W& w, Pivot p) { w.SetPivot(p); })
        .Property("pivotOffset", [](const W& w) { return w.PivotOffset(); })
        .Property(
            "keepAspectRatio", [](const W& w) { return w.KeepAspectRatio(); },
            [](W& w, AspectRatioSource s) { w.SetKeepAspectRatio(s); })
        .Property("aspectRatio", &W::AspectRatio, &W::SetAspectRatio)
        .Property(
            "color", [](const W& w) { return ToColor(w.Color()); },
            [](W& w, luab::Color c) { w.SetColor(FromColor(c)); })
        .Property("depth", &W::Depth, &W::SetDepth)
        .Property("raycastDepth", [](const W& w) { return w.RaycastDepth(); })
        .Property("drawingDimensions", [](const W& w) { return w.DrawingDimensions(); })
        .Property(
            "mainTexture", [](const W& w) { return w.mainTexture(); },
            [](W& w, std::shared_ptr<host::Texture> t) { w.SetMainTexture(std::move(t)); })
        .Property(
            "material", [](const W& w) { return w.material(); },
            [](W& w, std::shared_ptr<host::Material> m) { w.SetMaterial(std::move(m)); })
        .Property(
            "shader", [](const W& w) { return w.shader(); },
            [](W& w, std::shared_ptr<host::Shader> s) { w.SetShader(std::move(s)); })
        .Property("panel", [](const W& w) { return Shared(w.Panel()); })
        .Property("drawCall", [](const W& w) { return Shared(w.DrawCall()); })
        .Property("isVisible", [](const W& w) { return w.IsVisible(); })
        .Property("hasVertices", [](const W& w) { return w.HasVertices(); })
        .Property("autoResizeBoxCollider", &W::autoResizeBoxCollider)
        .Method("SetDimensions", [](W& w, int width, int height) { w.SetDimensions(width, height); })
        .Method("MakePixelPerfect", [](W& w) { w.MakePixelPerfect(); })
        .Method("MarkAsChanged", [](W& w) { w.MarkAsChanged(); })
        .Method("RemoveFromPanel", [](W& w) { w.RemoveFromPanel(); })
        .Method("Invalidate", [](W& w, bool includeChildren) { w.Invalidate(includeChildren); })
        .Method("CreatePanel", [](W& w) { return Shared(w.CreatePanel()); })
        .Method("CalculateFinalAlpha", [](W& w, int frameID) { return w.CalculateFinalAlpha(frameID); })
        .Method("ResizeCollider", [](W& w) { w.ResizeCollider(); })
        .StaticMethod(
            "CalculateRaycastDepth",
            [](std::shared_ptr<host::SceneObject> o) { return o ? W::CalculateRaycastDepth(*o) : 0; })
        .StaticMethod("CalculateRelativeWidgetBounds", [](TransformPtr relativeTo, TransformPtr content,
                                                          bool considerInactive) {
            // The C++ function takes references, so a missing transform has to be caught before
            // the call. The empty list tells the script that an argument was absent.
            if (!relativeTo || !content) return std::vector<glm::vec3>{};
            const auto b = W::CalculateRelativeWidgetBounds(*relativeTo, *content, considerInactive);
            // Two points, the minimum first and then the maximum. When no widget was found the
            // list still has two entries, taken from default bounds, so its length does not show
            // whether there was anything to measure.
            return std::vector<glm::vec3>{b.Min(), b.Max()};
        });
}

void BindPanelAndDrawCall(luab::Module& module) {
    using P = UIPanel;
    // clipBottomTarget is read from the field but written through SetClipBottomTarget, so the
    // panel learns of the change. IsVisible takes a world point in scripts; the overload for a
    // widget has its own name, IsWidgetVisible, and answers false for a null widget. drawCallCount
    // is counted from the list at each read.
    module.Class<UIPanel, UIRect>("UIPanel")
        .Property("depth", &P::Depth, &P::SetDepth)
        .Property(
            "clipping", [](const P& p) { return p.clipping(); }, [](P& p, Clipping c) { p.SetClipping(c); })
        .Property("clipSoftness", &P::clipSoftness)
        .Property(
            "baseClipRegion", [](const P& p) { return p.BaseClipRegion(); },
            [](P& p, glm::vec4 r) { p.SetBaseClipRegion(r); })
        .Property(
            "clipOffset", [](const P& p) { return p.ClipOffset(); },
            [](P& p, glm::vec2 o) { p.SetClipOffset(o); })
        .Property("finalClipRegion", [](const P& p) { return p.FinalClipRegion(); })
        .Property("clipCount", [](const P& p) { return p.ClipCount(); })
        .Property("sortingOrder", &P::sortingOrder)
        .Property("sortingLayerName", &P::sortingLayerName)
        .Property(
            "renderQueue", [](const P& p) { return p.renderQueue; },
            [](P& p, RenderQueue q) { p.renderQueue = q; })
        .Property("startingRenderQueue", &P::startingRenderQueue)
        .Property("drawCallCount", [](const P& p) { return static_cast<int>(p.DrawCalls().size()); })
        .Property("clipBottomTarget", &P::clipBottomTarget,
                  [](P& p, std::shared_ptr<UIWidget> w) { p.SetClipBottomTarget(w); })
        .Property("clipBottomOffset", &P::clipBottomOffset)
        .Property("RestrictRebound", &P::RestrictRebound)
        .Property("pminRect", &P::pminRect)
        .Property("pmaxRect", &P::pmaxRect)
        .Property("pminArea", &P::pminArea)
        .Property("pmaxArea", &P::pmaxArea)
        .Property(
            "pOldoffset", [](const P& p) { return p.pOldoffset; },
            [](P& p, glm::vec2 v) { p.pOldoffset = v; })
        .Property("pNewoffset", &P::pNewoffset)
        .Method("ResetVerticalPanel", [](P& p) { p.ResetVerticalPanel(); })
        .Method("GetViewSize", [](const P& p) { return p.GetViewSize(); })
        .Method("CalculateConstrainOffset",
                [](const P& p, glm::vec2 min, glm::vec2 max) { return p.CalculateConstrainOffset(min, max); })
        .Method("ConstrainTargetToBounds",
                [](P& p, TransformPtr target, bool immediate) {
                    // A missing target gives false, so a script cannot tell it from a call on a
                    // real target that returned false.
                    return target ? p.ConstrainTargetToBounds(*target, immediate) : false;
                })
        .Method("IsVisible", [](const P& p, glm::vec3 worldPoint) { return p.IsVisible(worldPoint); })
        .Method("IsWidgetVisible",
                [](const P& p, std::shared_ptr<UIWidget> w) { return w ? p.IsVisible(*w) : false; })
        .Method("Refresh", [](P& p) { p.Refresh(); })
        .Method("RebuildAllDrawCalls", [](P& p) { p.RebuildAllDrawCalls(); })
        .StaticMethod("Find", [](TransformPtr t) { return t ? Shared(P::Find(*t)) : nullptr; })
        .StaticProperty("list", [] {
            // A new list is built on every read, so a script can change or keep it without
            // touching the panel's own. Reading it once before a loop avoids building it again at
            // each step.
            std::vector<std::shared_ptr<P>> out;
            // Shared gives null for a destroyed panel and the entry is added all the same, so a
            // script should test each entry before using it.
            for (auto* p : P::List()) out.push_back(Shared(p));
            return out;
        });

    using D = UIDrawCall;
    // Writing mainTexture or shader here goes to the draw call directly. UIWidget's setters store
    // the value in the widget first and then pass it on, and this binding does not do that first
    // step.
    module.Class<UIDrawCall, host::Component>("UIDrawCall")
        .Property("renderQueue", [](const D& d) { return d.renderQueue; })
        .Property("finalRenderQueue", [](const D& d) { return d.FinalRenderQueue(); })
        .Property("widgetCount", [](const D& d) { return d.WidgetCount(); })
        .Property("vertexCount", [](const D& d) { return d.VertexCount(); })
        .Property("dynamicMaterial", [](const D& d) { return d.DynamicMaterial(); })
        .Property("baseMaterial", [](const D& d) { return d.BaseMaterial(); })
        .Property(
            "mainTexture", [](const D& d) { return d.MainTexture(); },
            [](D& d, std::shared_ptr<host::Texture> t) { d.SetMainTexture(std::move(t)); })
        .Property(
            "shader", [](const D& d) { return d.Shader(); },
            [](D& d, std::shared_ptr<host::Shader> s) { d.SetShader(std::move(s)); })
        .Property("clipRect", [](const D& d) { return d.clipRect; })
        .Property("panel", [](const D& d) { return Shared(d.Panel()); });
}

void BindSpritesAndTextures(luab::Module& module) {
    using A = UISpriteAtlas;
    // Sprite data stays on the C++ side: scripts ask by name and get a yes or no from HasSprite or
    // a rectangle from GetSpriteRect, not a pointer into the atlas.
    module.Class<UISpriteAtlas>("UISpriteAtlas")
        .Property("name", [](const A& a) { return a.Name(); })
        .Property("texture", [](const A& a) { return a.Texture(); })
        .Property(
            "spriteMaterial", [](const A& a) { return a.SpriteMaterial(); },
            [](A& a, std::shared_ptr<host::Material> m) { a.SetSpriteMaterial(std::move(m)); })
        .Property("pixelSize", &A::pixelSize)
        .Method("GetListOfSprites", [](const A& a) { return a.GetListOfSprites(); })
        .Method("HasSprite", [](const A& a, const std::string& name) { return a.GetSprite(name) != nullptr; })
        .Method("GetSpriteRect", [](const A& a, const std::string& name) {
            // GetSprite returns null for an unknown name, which becomes a rectangle of four zeros.
            // Use HasSprite to tell that from a real entry. The order is x, y, width, height.
            const UISpriteData* s = a.GetSprite(name);
            return s ? glm::vec4(s->x, s->y, s->width, s->height) : glm::vec4(0.0f);
        });

    using S = UISprite;
    // Naming UIWidget as the base gives sprites the size, colour and panel members bound in
    // BindWidget, so only the sprite's own are listed. These properties all write through setters
    // instead of touching fields.
    module.Class<UISprite, UIWidget>("UISprite")
        .Property(
            "atlas", [](const S& s) { return s.Atlas(); },
            [](S& s, std::shared_ptr<UISpriteAtlas> a) { s.SetAtlas(std::move(a)); })
        .Property(
            "spriteName", [](const S& s) { return s.SpriteName(); },
            [](S& s, const std::string& name) { s.SetSpriteName(name); })
        .Property(
            "type", [](const S& s) { return s.Type(); }, [](S& s, SpriteType t) { s.SetType(t); })
        .Property(
            "flip", [](const S& s) { return s.GetFlip(); }, [](S& s, int f) { s.SetFlip(f); })
        .Property(
            "fillDirection", [](const S& s) { return s.GetFillDirection(); },
            [](S& s, FillDirection d) { s.SetFillDirection(d); })
        .Property("fillAmount", &S::FillAmount, &S::SetFillAmount)
        .Property("invert", &S::Invert, &S::SetInvert);

    using T = UITexture;
    // UIWidget declares mainRenderTexture with a default of none and has no setter for it, so
    // scripts can assign a render texture only on this class.
    module.Class<UITexture, UIWidget>("UITexture")
        .Property(
            "mainRenderTexture", [](const T& t) { return t.mainRenderTexture(); },
            [](T& t, std::shared_ptr<host::RenderTexture> r) { t.SetMainRenderTexture(std::move(r)); })
        .Property(
            "uvRect", [](const T& t) { return t.UVRect(); }, [](T& t, glm::vec4 r) { t.SetUVRect(r); });
}

// Text crosses as UTF-8; the label keeps UTF-16.
void BindLabel(luab::Module& module) {
    // This enum is registered beside the label that uses it, ahead of the class, and not in
    // BindEnums.
    module.Enum<Overflow>("Overflow")
        .Value("ShrinkContent", Overflow::ShrinkContent)
        .Value("ClampContent", Overflow::ClampContent)
        .Value("ResizeFreely", Overflow::ResizeFreely)
        .Value("ResizeHeight", Overflow::ResizeHeight);
    using L = UILabel;
    // SetOverflowMethod takes an integer, hence the cast from the enum. processedText and
    // printedSize are bound on a non-const label, so do not count on a read leaving it unchanged.
    // Calling ProcessText or FitPunctuationProcessText without arguments means legacyMode false
    // and full true.
    module.Class<UILabel, UIWidget>("UILabel")
        .Property(
            "text", [](const L& l) { return l.text(); }, [](L& l, const std::string& t) { l.SetText(t); })
        .Property(
            "fontSize", [](const L& l) { return l.fontSize(); }, [](L& l, int size) { l.SetFontSize(size); })
        .Property(
            "overflowMethod", [](const L& l) { return l.overflowMethod(); },
            [](L& l, Overflow mode) { l.SetOverflowMethod(static_cast<int>(mode)); })
        .Property("processedText", [](L& l) { return l.processedText(); })
        .Property("printedSize", [](L& l) { return l.printedSize(); })
        .Method(
            "ProcessText", [](L& l, bool legacyMode, bool full) { l.ProcessText(legacyMode, full); },
            luab::WithDefaults(false, true))
        .Method("GetUrlAtPosition", [](L& l, glm::vec3 world) { return l.GetUrlAtPosition(world); })
        .Property("fitPunctuation", &L::fitPunctuation)
        .Property("onRerange", &L::onRerange)
        .Property("onProcessEnd", &L::onProcessEnd)
        .Property("maxWidth", &L::maxWidth)
        .Property("needRerange", &L::needRerange)
        .Property("isClampContent", [](const L& l) { return l.isClampContent(); })
        .Method("Rerange", [](L& l) { l.Rerange(); })
        .Method(
            "FitPunctuationProcessText",
            [](L& l, bool legacyMode, bool full) { l.FitPunctuationProcessText(legacyMode, full); },
            luab::WithDefaults(false, true))
        .Method("GetFitPunctuationText", [](L& l) { return l.GetFitPunctuationText(); });
}

}  // namespace

// Enums are registered first, because the class properties after them use those types. Base
// classes also come before the classes that name them: UIRect before UIWidget and UIPanel, and
// UIWidget before UISprite, UITexture and UILabel. Keep that order when adding a group.
void RegisterUikitBindings(luab::State& state) {
    luab::Module module(state, "uikit");
    BindEnums(module);
    BindRootAndRect(module);
    BindWidget(module);
    BindPanelAndDrawCall(module);
    BindSpritesAndTextures(module);
    BindLabel(module);
    // The remaining four groups are declared in the included Uikit binding headers and add to the
    // same module, so their names must not clash with those registered above.
    BindEvents(module);
    BindLocalization(module);
    BindControls(module);
    BindScrolling(module);
}

}  // namespace uikit
