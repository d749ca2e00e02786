/*
 * Publishes the scrolling and layout controls to scripts by binding enums, properties, methods and
 * delegate lists on one luab module. BindScrolling is the entry point and runs one helper per
 * group of controls. Native code works with raw scene pointers, while scripts receive shared
 * pointers, so Hold, TransformOf and Transforms convert at the border and keep the objects alive
 * while a script has them. Script functions travel the other way: they are wrapped in delegates or
 * callbacks, and the function's Ref is kept beside a list entry as the key for removing it later.
 * Enum values cross as plain integers.
 */
#include "platform/uikit/UikitScrollBindings.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/lua/StackDelegate.h"
#include "platform/uikit/UICenterOnChild.h"
#include "platform/uikit/UIDragScrollView.h"
#include "platform/uikit/UIEnvelope.h"
#include "platform/uikit/UIGrid.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRecyclingList.h"
#include "platform/uikit/UIScrollBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISpring.h"
#include "platform/uikit/UISpringPanel.h"
#include "platform/uikit/UISpringPosition.h"
#include "platform/uikit/UITable.h"

namespace uikit {

namespace {

using ObjectPtr = std::shared_ptr<host::SceneObject>;
using TransformPtr = std::shared_ptr<host::Transform>;

// Turns a raw scene object into an owning pointer for scripts. A null pointer and an object
// already marked destroyed both come out as null, so a script is not handed an object that is on
// its way out. The object must already be owned by a shared_ptr, which shared_from_this needs.
ObjectPtr Hold(host::SceneObject* object) {
    return object && !object->IsDestroyed() ? object->shared_from_this() : nullptr;
}

// Uses the aliasing form of shared_ptr: the result points at the transform but shares ownership of
// the scene object that owns it. A script holding the transform thereby keeps the whole object
// alive, and no second owner tries to delete the transform. The transform must have an owner.
// Unlike Hold, this does not look at IsDestroyed.
TransformPtr TransformOf(host::Transform* t) {
    return t ? TransformPtr(t->Owner()->shared_from_this(), t) : nullptr;
}

std::vector<TransformPtr> Transforms(const std::vector<host::Transform*>& list) {
    std::vector<TransformPtr> out;
    out.reserve(list.size());
    // A null entry stays in the result as null, so positions match the source list.
    for (auto* t : list) out.push_back(TransformOf(t));
    return out;
}

// A script function in a delegate list: Add<Name>(fn), Remove<Name>(fn).
template <class C>
void BindList(luab::ClassBinder<C>& binder, const std::string& name,
              std::type_identity_t<UIEventDelegateList C::*> list) {
    // The name is put together here: "DragStarted" on a scroll view gives scripts AddDragStarted
    // and RemoveDragStarted. The function is captured for the call and also passed as the
    // delegate's second argument, which gives removal something to compare. The script gets false
    // for a value that is no function, otherwise what the list's Add answers. In the signature,
    // std::type_identity_t keeps the member pointer out of template deduction, so C comes from the
    // binder alone and a list declared in a base class is accepted too.
    binder.Method("Add" + name, [list](C& c, luab::Ref fn) {
        return fn.IsFunction() && (c.*list).Add(UIEventDelegate::Script([fn] { fn.Call(); }, fn));
    });
    // This delegate carries no callable, just the script function. The closure made by the Add
    // method cannot be compared with a new one, so fn is what ties the two together; a script must
    // pass the same function it added.
    binder.Method("Remove" + name, [list](C& c, luab::Ref fn) {
        return (c.*list).Remove(UIEventDelegate::Script(nullptr, fn));
    });
}

void BindEnums(luab::Module& module) {
    // Scripts see these enums by name, but the properties below exchange integers. Each property
    // getter casts its enum to int, and the setters take the number, so a value's text here must
    // stay paired with its own enumerator.
    module.Enum<ScrollMovement>("ScrollMovement")
        .Value("Horizontal", ScrollMovement::Horizontal)
        .Value("Vertical", ScrollMovement::Vertical)
        .Value("Unrestricted", ScrollMovement::Unrestricted)
        .Value("Custom", ScrollMovement::Custom);
    module.Enum<DragEffect>("DragEffect")
        .Value("None", DragEffect::None)
        .Value("Momentum", DragEffect::Momentum)
        .Value("MomentumAndSpring", DragEffect::MomentumAndSpring);
    module.Enum<GridArrangement>("GridArrangement")
        .Value("Horizontal", GridArrangement::Horizontal)
        .Value("Vertical", GridArrangement::Vertical)
        .Value("CellSnap", GridArrangement::CellSnap);
    module.Enum<GridSorting>("GridSorting")
        .Value("None", GridSorting::None)
        .Value("Alphabetic", GridSorting::Alphabetic)
        .Value("Horizontal", GridSorting::Horizontal)
        .Value("Vertical", GridSorting::Vertical)
        .Value("Custom", GridSorting::Custom);
    module.Enum<TableDirection>("TableDirection")
        .Value("Down", TableDirection::Down)
        .Value("Up", TableDirection::Up);
}

void BindScrollView(luab::Module& module) {
    using V = UIScrollView;
    auto view = module.Class<UIScrollView, host::Component>("UIScrollView");
    // Most settings go through a setter or straight to a field. contentPivot is a plain field, so
    // its integer first passes CheckedPivot, which also receives the field's name. Entries with a
    // getter alone, such as panel, bounds and isDragging, offer scripts no way to write them.
    // WithDefaults covers the last argument when a script omits it: RestrictWithinBounds() runs
    // with instant = false, UpdateScrollbars() with immediate = true, and SetDragAmount(0, 1) with
    // bars = true.
    view.Property(
            "movement", [](const V& v) { return static_cast<int>(v.Movement()); },
            [](V& v, int m) { v.SetMovement(m); })
        .Property(
            "dragEffect", [](const V& v) { return static_cast<int>(v.GetDragEffect()); },
            [](V& v, int e) { v.SetDragEffect(e); })
        .Property("restrictWithinPanel", &V::restrictWithinPanel)
        .Property("disableDragIfFits", &V::disableDragIfFits)
        .Property("momentumAmount", &V::momentumAmount)
        .Property("scrollWheelFactor", &V::scrollWheelFactor)
        .Property("customMovement", &V::customMovement)
        .Property(
            "contentPivot", [](const V& v) { return static_cast<int>(v.contentPivot); },
            [](V& v, int p) { v.contentPivot = CheckedPivot(p, "contentPivot"); })
        .Property("horizontalScrollBar", &V::HorizontalScrollBar,
                  [](V& v, std::shared_ptr<UIScrollBar> b) { v.SetHorizontalScrollBar(b); })
        .Property("verticalScrollBar", &V::VerticalScrollBar,
                  [](V& v, std::shared_ptr<UIScrollBar> b) { v.SetVerticalScrollBar(b); })
        .Property("panel",
                  [](const V& v) {
                      // The view gives a raw pointer. shared_from_this joins the panel's existing
                      // ownership, and the cast restores the panel type; a view without a panel
                      // reads as null.
                      UIPanel* p = v.Panel();
                      return p ? std::static_pointer_cast<UIPanel>(p->shared_from_this()) : nullptr;
                  })
        .Property("bounds",
                  [](V& v) {
                      // Bounds cross as two corners, minimum first: a box from (0, 0, 0) to (10,
                      // 20, 0) arrives as those two vectors in that order. They are copies, so
                      // changing them in a script does not move the view's bounds.
                      const host::Bounds& b = v.Bounds();
                      return std::vector<glm::vec3>{b.Min(), b.Max()};
                  })
        .Property("canMoveHorizontally", &V::CanMoveHorizontally)
        .Property("canMoveVertically", &V::CanMoveVertically)
        .Property("shouldMove", [](V& v) { return v.ShouldMove(); })
        .Property("isDragging", &V::IsDragging)
        .Property("mOnMove", &V::mOnMove)
        .Method("GetShouldMove", [](const V& v) { return v.GetShouldMove(); })
        .Method("MoveToTarget", [](V& v, glm::vec3 target) { v.MoveToTarget(target); })
        .Property(
            "currentMomentum", [](const V& v) { return v.Momentum(); },
            [](V& v, glm::vec3 m) { v.SetMomentum(m); })
        .Method("InvalidateBounds", [](V& v) { v.InvalidateBounds(); })
        .Method(
            "RestrictWithinBounds", [](V& v, bool instant) { return v.RestrictWithinBounds(instant); },
            luab::WithDefaults(false))
        .Method("DisableSpring", [](V& v) { v.DisableSpring(); })
        .Method(
            "UpdateScrollbars", [](V& v, bool immediate) { v.UpdateScrollbars(immediate); },
            luab::WithDefaults(true))
        .Method(
            "SetDragAmount", [](V& v, float x, float y, bool bars) { v.SetDragAmount(x, y, bars); },
            luab::WithDefaults(true))
        .Method("ResetPosition", [](V& v) { v.ResetPosition(); })
        .Method("MoveRelative", [](V& v, glm::vec3 d) { v.MoveRelative(d); })
        .Method("MoveAbsolute", [](V& v, glm::vec3 d) { v.MoveAbsolute(d); })
        .Method("Press", [](V& v, bool pressed) { v.Press(pressed); })
        .Method("Drag", [](V& v) { v.Drag(); })
        .Method("Scroll", [](V& v, float delta) { v.Scroll(delta); })
        .Method("OnPan", [](V& v, glm::vec2 delta) { v.OnPan(delta); });
    BindList(view, "DragStarted", &V::onDragStarted);
    BindList(view, "DragFinished", &V::onDragFinished);

    using B = UIScrollBar;
    // The bar object is held weakly: assigning it does not keep it alive, and reading it gives
    // null once it is gone.
    module.Class<UIScrollBar, UIProgressBar>("UIScrollBar")
        .Property("barSize", &B::BarSize, &B::SetBarSize)
        .Property(
            "bar", [](const B& b) { return b.bar.lock(); }, [](B& b, ObjectPtr o) { b.bar = o; })
        .Method("UpdateBar", [](B& b) { b.UpdateBar(); });

    using D = UIDragScrollView;
    // Reading and writing take different routes. The setter stores into the scrollView field,
    // while the getter asks Target(), so a script reads the view Target() settles on and should
    // not expect a plain echo of its assignment.
    module.Class<UIDragScrollView, host::Component>("UIDragScrollView")
        .Property(
            "scrollView", [](D& d) { return d.Target(); },
            [](D& d, std::shared_ptr<UIScrollView> v) { d.scrollView = v; });
}

void BindSprings(luab::Module& module) {
    using P = UISpringPanel;
    auto panel = module.Class<UISpringPanel, host::Component>("UISpringPanel");
    panel.Property("target", &P::target)
        .Property("strength", &P::strength)
        .StaticMethod("Begin", [](ObjectPtr go, glm::vec3 target, float strength) {
            // A null object gives a null spring back instead of being dereferenced.
            return go ? P::Begin(*go, target, strength) : nullptr;
        });
    BindList(panel, "Finished", &P::onFinished);

    using S = UISpringPosition;
    auto position = module.Class<UISpringPosition, host::Component>("UISpringPosition");
    // The strength and target set here are the fields of one spring, while the static methods need
    // no spring to be called on. Begin again answers null for a null object, and SpringLerp,
    // SpringDampen and realTimeDelta hand the shared spring helpers to scripts that animate by
    // themselves.
    position.Property("target", &S::target)
        .Property("strength", &S::strength)
        .Property("worldSpace", &S::worldSpace)
        .Property("ignoreTimeScale", &S::ignoreTimeScale)
        .StaticMethod("Begin", [](ObjectPtr go, glm::vec3 target,
                                  float strength) { return go ? S::Begin(*go, target, strength) : nullptr; })
        .StaticMethod("ConstrainTargetToBounds",
                      [](std::shared_ptr<UIPanel> p, TransformPtr target, glm::vec3 min, glm::vec3 max,
                         bool immediate) {
                          // A null panel or target answers false without reaching the native call.
                          // The two corner vectors are joined into a Bounds here, the reverse of
                          // how the scroll view's bounds are handed out.
                          return p && target &&
                                 ConstrainTargetToBounds(*p, *target, host::Bounds::FromMinMax(min, max),
                                                         immediate);
                      })
        .StaticMethod("SpringLerp",
                      [](float strength, float delta) { return spring::LerpFactor(strength, delta); })
        .StaticMethod("SpringDampen",
                      [](glm::vec3 velocity, float strength, float delta) {
                          // velocity is the lambda's own copy, so a change Dampen makes to it
                          // would be lost to the script unless returned. The result therefore
                          // holds two vectors, the step first and the velocity after the call
                          // second, and a script feeds the second one into its next call.
                          const glm::vec3 step = spring::Dampen(velocity, strength, delta);
                          return std::vector<glm::vec3>{step, velocity};
                      })
        .StaticProperty("realTimeDelta", [] { return RealTimeDelta(); });
    BindList(position, "Finished", &S::onFinished);

    using C = UICenterOnChild;
    auto centre = module.Class<UICenterOnChild, host::Component>("UICenterOnChild");
    // centeredObject goes through Hold, so an object destroyed after it was centred reads as null.
    // CenterOn passes a null target on as a null pointer, leaving that case to the component.
    centre.Property("springStrength", &C::springStrength)
        .Property("nextPageThreshold", &C::nextPageThreshold)
        .Property("centeredObject", [](const C& c) { return Hold(c.CenteredObject()); })
        .Method("Recenter", [](C& c) { c.Recenter(); })
        .Method("CenterOn", [](C& c, ObjectPtr target) { c.CenterOn(target.get()); })
        .Method("AddCenter",
                [](C& c, luab::Ref fn) {
                    // A value that is no function is dropped silently; unlike the Add methods made
                    // by BindList, AddCenter returns nothing to show it.
                    if (!fn.IsFunction()) return;
                    // onCenter passes an object, which BindList's argument-free wrapper cannot
                    // carry, so this list is bound by hand. Hold turns the raw pointer into an
                    // owning one before the script sees it. The bare fn given as the second
                    // argument is the key that RemoveCenter looks for.
                    c.onCenter.Add([call = luab::LuaDelegate<void(ObjectPtr)>(fn)](
                                       host::SceneObject* go) { call(Hold(go)); },
                                   fn);
                })
        .Method("RemoveCenter", [](C& c, luab::Ref fn) { return c.onCenter.Remove(fn); });
    BindList(centre, "Finished", &C::onFinished);
}

// What grids and tables share, bound on each under the same names.
template <class C>
void BindLayoutCommon(luab::ClassBinder<C>& binder) {
    // Works for a class that has these member names, with no common base needed; renaming one in
    // the grid or the table breaks this template at compile time. Setting repositionNow writes a
    // flag and does nothing more here, whereas Reposition calls the layout at once. Child lists
    // pass through Transforms, so the script's copy keeps those objects alive.
    binder
        .Property(
            "sorting", [](const C& c) { return static_cast<int>(c.Sorting()); },
            [](C& c, int s) { c.SetSorting(s); })
        .Property(
            "hideInactive", [](const C& c) { return c.hideInactive; },
            [](C& c, bool v) { c.hideInactive = v; })
        .Property(
            "keepWithinPanel", [](const C& c) { return c.keepWithinPanel; },
            [](C& c, bool v) { c.keepWithinPanel = v; })
        .Property(
            "repositionNow", [](const C& c) { return c.repositionNow; },
            [](C& c, bool v) { c.repositionNow = v; })
        .Method("Reposition", [](C& c) { c.Reposition(); })
        .Method("GetChildList", [](C& c) { return Transforms(c.GetChildList()); });
    // Becomes AddReposition and RemoveReposition, which leaves the Reposition method's own name
    // free.
    BindList(binder, "Reposition", &C::onReposition);
}

void BindLayouts(luab::Module& module) {
    using G = UIGrid;
    auto grid = module.Class<UIGrid, host::Component>("UIGrid");
    // All of the grid's own values are written through setters, not fields, so the grid sees each
    // change. The pivot integer goes to SetPivot as it is, without the CheckedPivot step that the
    // scroll view's field needs.
    grid.Property(
            "arrangement", [](const G& g) { return static_cast<int>(g.Arrangement()); },
            [](G& g, int a) { g.SetArrangement(a); })
        .Property(
            "pivot", [](const G& g) { return static_cast<int>(g.GetPivot()); },
            [](G& g, int p) { g.SetPivot(p); })
        .Property("maxPerLine", &G::MaxPerLine, &G::SetMaxPerLine)
        .Property("cellWidth", &G::CellWidth, &G::SetCellWidth)
        .Property("cellHeight", &G::CellHeight, &G::SetCellHeight);
    BindLayoutCommon(grid);

    using T = UITable;
    auto table = module.Class<UITable, host::Component>("UITable");
    // padding is returned by value: a script changes it by assigning a whole vec2, since altering
    // the one it read does not reach the table.
    table.Property("columns", &T::Columns, &T::SetColumns)
        .Property(
            "direction", [](const T& t) { return static_cast<int>(t.Direction()); },
            [](T& t, int d) { t.SetDirection(d); })
        .Property(
            "padding", [](const T& t) { return t.Padding(); }, [](T& t, glm::vec2 p) { t.SetPadding(p); });
    BindLayoutCommon(table);

    using E = UIEnvelope;
    // targetRoot is a weak reference, as the scroll bar's bar is. The paddings are written
    // together through SetPadding, in the order left, right, bottom, top: SetPadding(5, 5, 0, 10)
    // passes 0 for the bottom and 10 for the top.
    module.Class<UIEnvelope, host::Component>("UIEnvelope")
        .Property(
            "targetRoot", [](const E& e) { return e.targetRoot.lock(); },
            [](E& e, ObjectPtr o) { e.targetRoot = o; })
        .Property("ignoreDisabled", &E::ignoreDisabled)
        .Property("padLeft", &E::PadLeft)
        .Property("padRight", &E::PadRight)
        .Property("padBottom", &E::PadBottom)
        .Property("padTop", &E::PadTop)
        .Method("SetPadding", [](E& e, int l, int r, int b, int t) { e.SetPadding(l, r, b, t); })
        .Method("Execute", [](E& e) { e.Execute(); });
}

void BindRecyclingList(luab::Module& module) {
    using R = UIRecyclingList;
    // itemSize is read from the field but written through SetItemSize, so the list learns of the
    // change. onInitializeItem reads as a boolean telling whether a callback is set; the function
    // itself cannot be fetched back.
    module.Class<UIRecyclingList, host::Component>("UIRecyclingList")
        .Property(
            "itemSize", [](const R& r) { return r.itemSize; }, [](R& r, int s) { r.SetItemSize(s); })
        .Property("cullContent", &R::cullContent)
        .Property("minIndex", &R::minIndex)
        .Property("maxIndex", &R::maxIndex)
        .Property("hideInactive", &R::hideInactive)
        .Property("horizontal", &R::Horizontal)
        .Property("firstTime", &R::FirstTime)
        .Property("children", [](const R& r) { return Transforms(r.Children()); })
        .Property(
            "onInitializeItem", [](const R& r) { return static_cast<bool>(r.onInitializeItem); },
            [](R& r, luab::Ref fn) {
                // Nil or another non-function value clears the callback, where AddCenter would
                // ignore it.
                if (!fn.IsFunction()) {
                    r.onInitializeItem = nullptr;
                    return;
                }
                // There is one callback, so assigning a function replaces the earlier one instead
                // of joining it. The script receives the item, then the wrap index, then the real
                // index.
                r.onInitializeItem = [call = luab::LuaDelegate<void(ObjectPtr, int, int)>(fn)](
                                         host::SceneObject* item, int wrap, int real) {
                    // If the item is already destroyed the script is still called, with null in
                    // its place, so it should test the first argument.
                    call(Hold(item), wrap, real);
                };
            })
        .Method("SortBasedOnScrollMovement", [](R& r) { r.SortBasedOnScrollMovement(); })
        .Method("SortAlphabetically", [](R& r) { r.SortAlphabetically(); })
        .Method("ResetChildPositions", [](R& r) { r.ResetChildPositions(); })
        .Method("WrapContent", [](R& r) { r.WrapContent(); });
}

}  // namespace

// The helpers fill one shared module, so a new class needs a name not used in another group and a
// call that is reached from here.
void BindScrolling(luab::Module& module) {
    BindEnums(module);
    BindScrollView(module);
    BindSprings(module);
    BindLayouts(module);
    BindRecyclingList(module);
}

}  // namespace uikit
