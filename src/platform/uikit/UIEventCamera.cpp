/*
 * Turns the host's touches, pointer and keys into named events on scene objects. Once per frame
 * the front camera of the sorted list runs a pass for all of them: fingers first, then the
 * pointer, then keys. The pass raycasts to find the object under a position, updates that touch's
 * press, drag and release state, and sends the results through Notify, which filters, logs and
 * delivers them. Everything the cameras have in common, such as hover, selection, touches and log,
 * sits in one Shared object reached through S(). Receivers run in the middle of this, so state is
 * mostly changed before a notice goes out.
 */
#include "platform/uikit/UIEventCamera.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "platform/host/Input.h"
#include "platform/host/JsonFields.h"
#include "platform/physics/Physics.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIWidget.h"

namespace uikit {

namespace {

// Deeper than this, a receiver that answers an event with another event is
// looping; the message is dropped.
constexpr int kMaxNotifyDepth = 10;

struct Shared {
    std::vector<UIEventCamera*> cameras;  // enabled, in the order they were enabled
    // Starts at -1 so that a pass in frame 0 is not mistaken for one already done.
    long long lastPassFrame = -1;
    UIEventCamera* current = nullptr;
    int currentTouchID = UIEventCamera::kNoTouch;
    // Points into `touches` or `mouse` while a touch is processed and is null otherwise. Map nodes
    // do not move when other fingers are added, so the pointer stays valid until its own entry is
    // erased.
    UITouch* currentTouch = nullptr;
    glm::vec2 lastEventPosition{0.0f};
    UILastHit lastHit;
    host::ObjectPtr hovered;
    host::ObjectPtr selected;
    host::ObjectPtr tooltip;
    host::ObjectPtr generic;
    std::map<int, UITouch> touches;
    std::array<UITouch, host::Input::kButtonCount> mouse;
    double hoverSince = 0;
    std::function<bool(host::SceneObject*, const std::string&)> filter;
    UIHandlerList<> pre;
    UIHandlerList<> post;
    std::vector<UIEventRecord> log;
    int notifyDepth = 0;
    // Final alphas are cached per frame id; each raycast asks afresh.
    int alphaFrame = 0;
    // Compared by address to notice a change of host; the state never reads through it.
    host::Host* host = nullptr;
};

// Kept for the life of the process (never destroyed at exit, when the
// objects it holds could outlive their host) and started afresh whenever
// another host becomes current.
Shared& S() {
    static Shared* shared = new Shared;
    host::Host* current = host::Host::CurrentOrNull();
    if (current && current != shared->host) {
        *shared = Shared{};
        // Set after the reset, which clears it too; otherwise the next call would start afresh
        // again. With no current host the old state is kept.
        shared->host = current;
    }
    return *shared;
}

// Treats a destroyed object as null. Comparisons below go through it, so a destroyed hover target
// and an empty one count as the same.
host::SceneObject* Raw(const host::ObjectPtr& object) {
    return object && !object->IsDestroyed() ? object.get() : nullptr;
}

host::ObjectPtr Hold(host::SceneObject* object) {
    return object ? object->shared_from_this() : nullptr;
}

// The widget the hit object carries or sits below, when it is one the
// player can see at `point`: enabled, not transparent, and inside the clip
// region of every clipping panel above it.
bool IsVisibleAt(host::SceneObject& object, const glm::vec3& point, int frameID) {
    // Takes the nearest widget upwards from the hit object. If that one is disabled or transparent
    // the answer is no; widgets further up are not tried.
    std::shared_ptr<UIWidget> widget;
    for (host::SceneObject* o = &object; o && !widget; o = o->transform().Parent())
        widget = o->GetComponent<UIWidget>();
    if (!widget || !widget->IsActiveAndEnabled()) return false;
    if (widget->CalculateFinalAlpha(frameID) <= UIEventCamera::kMinVisibleAlpha) return false;
    for (UIPanel* panel = UIPanel::Find(object.transform()); panel;) {
        if (!panel->IsVisible(point)) return false;
        // The next search begins at the parent of the panel's object, so the walk moves upwards
        // and ends at the top of the tree.
        host::SceneObject* above = panel->Object()->transform().Parent();
        panel = above ? UIPanel::Find(above->transform()) : nullptr;
    }
    return true;
}

struct Found {
    host::ObjectPtr object;
    UIEventCamera* camera = nullptr;
};

// The UI object under a screen point: the first event camera (in list
// order) with a candidate decides; among its candidates the highest raycast
// depth wins, then the nearest.
Found RaycastAt(glm::vec2 screen) {
    auto& s = S();
    // Counts down, so successive raycasts pass different ids (-1, -2, ...) and an alpha cached by
    // the previous one is not reused. Hits within one raycast share the id.
    const int frameID = --s.alphaFrame;
    for (UIEventCamera* eventCamera : UIEventCamera::List()) {
        host::Camera* camera = eventCamera->cachedCamera();
        if (!camera || !eventCamera->Object()->ActiveInHierarchy() || !camera->IsActiveAndEnabled()) continue;
        const glm::vec4 rect = camera->PixelRect();
        // The rectangle is used as x, y, width, height, and its edges count as inside.
        if (screen.x < rect.x || screen.y < rect.y || screen.x > rect.x + rect.z ||
            screen.y > rect.y + rect.w)
            continue;
        const host::Ray ray = camera->ScreenPointToRay({screen, 0.0f});
        // A layer must be in both masks to be hit. When they have nothing in common the camera is
        // skipped and the next one gets its turn.
        const int mask = camera->cullingMask & eventCamera->eventReceiverMask;
        if (mask == 0) continue;
        const float distance = camera->farClipPlane - camera->nearClipPlane;
        const host::RaycastHit* best = nullptr;
        int bestDepth = std::numeric_limits<int>::min();
        // Kept in a named list because `best` points into it until the function returns.
        const auto hits = host::Physics::RaycastAll(ray, distance, mask);
        for (const auto& hit : hits) {
            auto object = hit.Object();
            if (!object || !object->ActiveInHierarchy() || !IsVisibleAt(*object, hit.point, frameID))
                continue;
            const int depth = UIWidget::CalculateRaycastDepth(*object);
            // Depth 5 at distance 8 beats depth 3 at distance 2. At equal depth the nearer hit
            // wins, and at equal distance too the earlier one stays.
            if (!best || depth > bestDepth || (depth == bestDepth && hit.distance < best->distance)) {
                best = &hit;
                bestDepth = depth;
            }
        }
        if (best) {
            // Written on a hit alone; a miss leaves the last hit as it was.
            s.lastHit = {best->point, best->collider};
            return {best->Object(), eventCamera};
        }
    }
    return {};
}

void SetCurrent(UITouch* touch, int id) {
    S().currentTouch = touch;
    S().currentTouchID = id;
}

double Now() {
    return host::Host::Current().Time().realtimeSinceStartup;
}

void HideTooltip() {
    auto& s = S();
    if (!s.tooltip) return;
    // Emptied before the notice goes out, so a receiver that asks finds no tooltip, and a nested
    // call returns at once.
    auto tooltip = std::exchange(s.tooltip, nullptr);
    UIEventCamera::Notify(Raw(tooltip), "OnTooltip", false);
}

// Changes the hover in a fixed order: tooltip off, new state stored, the old object told, then the
// new one. If the object stays the same nothing is sent and the tooltip timer runs on.
void SetHovered(const host::ObjectPtr& object) {
    auto& s = S();
    if (Raw(s.hovered) == Raw(object)) return;
    HideTooltip();
    auto previous = std::exchange(s.hovered, object);
    s.hoverSince = Now();
    UIEventCamera::Notify(Raw(previous), "OnHover", false);
    UIEventCamera::Notify(Raw(object), "OnHover", true);
}

// The new selection is stored before either notice, so the object losing it already sees its
// successor. A null object clears the selection.
void Select(const host::ObjectPtr& object) {
    auto& s = S();
    if (Raw(s.selected) == Raw(object)) return;
    auto previous = std::exchange(s.selected, object);
    UIEventCamera::Notify(Raw(previous), "OnSelect", false);
    UIEventCamera::Notify(Raw(object), "OnSelect", true);
}

// The press, drag and release rules shared by fingers and pointer buttons.
struct Thresholds {
    // Both are compared with the length of the summed movement: a drag starts above `drag`, and a
    // press that turned into a drag still clicks below `click`.
    float drag;
    float click;
};

void ProcessPress(UITouch& t) {
    t.pressStarted = true;
    if (t.pressed) UIEventCamera::Notify(Raw(t.pressed), "OnPress", false);  // a press that never ended
    // May be null when the press lands on nothing. The touch then sends no drag, release or click,
    // and the Select below clears the selection.
    t.pressed = t.dragged = t.last = t.current;
    // Set before OnPress goes out, so a receiver can change it from inside that event and the
    // choice holds for this press.
    t.clickNotification = ClickNotification::Always;
    t.totalDelta = glm::vec2(0.0f);
    t.dragStarted = false;
    t.pressTime = Now();
    UIEventCamera::Notify(Raw(t.pressed), "OnPress", true);
    Select(t.pressed);
}

void ProcessDrag(UITouch& t, const Thresholds& thresholds) {
    // Sums signed steps, so this is the net displacement, not the path: 6 to the right and 6 back
    // give 0.
    t.totalDelta += t.delta;
    if (!t.dragStarted && glm::length(t.totalDelta) > thresholds.drag) {
        t.dragStarted = true;
        // None is left alone, so a click that was ruled out earlier does not come back with the
        // drag.
        if (t.clickNotification != ClickNotification::None)
            t.clickNotification = ClickNotification::BasedOnDelta;
        UIEventCamera::Notify(Raw(t.dragged), "OnDragStart");
    }
    if (!t.dragStarted) return;
    // Tells the object being left and the one being entered which object is dragged. `last` starts
    // as the pressed object, so the first change is measured from there.
    if (Raw(t.last) != Raw(t.current)) {
        UIEventCamera::Notify(Raw(t.last), "OnDragOut", Raw(t.dragged));
        UIEventCamera::Notify(Raw(t.current), "OnDragOver", Raw(t.dragged));
        t.last = t.current;
    }
    // Carries this step's movement alone. With a drag threshold of 5 and two steps of 3, the
    // second step starts the drag and sends 3, not 6.
    UIEventCamera::Notify(Raw(t.dragged), "OnDrag", t.delta);
}

void ProcessRelease(UITouch& t, const Thresholds& thresholds) {
    t.pressStarted = false;
    if (t.pressed) {
        if (t.dragStarted) {
            // Gives the object under the drag its closing OnDragOut, unless it is the dragged
            // object itself, which got no OnDragOver when the drag began on it.
            if (Raw(t.last) != Raw(t.dragged))
                UIEventCamera::Notify(Raw(t.last), "OnDragOut", Raw(t.dragged));
            UIEventCamera::Notify(Raw(t.dragged), "OnDragEnd");
        }
        UIEventCamera::Notify(Raw(t.pressed), "OnPress", false);
        // A press without a drag clicks. After a drag the net movement decides: with thresholds 5
        // and 10, a press moved by 7 drags and still clicks. The click goes to the pressed object,
        // whatever is under the position now.
        const bool click = t.clickNotification == ClickNotification::Always ||
                           (t.clickNotification == ClickNotification::BasedOnDelta &&
                            glm::length(t.totalDelta) < thresholds.click);
        if (click) UIEventCamera::Notify(Raw(t.pressed), "OnClick");
    }
    // Cleared after the notices, so receivers can still ask for the pressed object while OnClick
    // runs.
    t.pressed = t.dragged = t.last = nullptr;
    t.dragStarted = false;
}

// Press and release can both happen in one pass, press first. The movement of the pass that begins
// a press does not count as a drag, and a touch that did not move sends no OnDrag.
void ProcessTouch(UITouch& t, bool pressed, bool unpressed, const Thresholds& thresholds) {
    if (pressed)
        ProcessPress(t);
    else if (t.pressed && t.delta != glm::vec2(0.0f))
        ProcessDrag(t, thresholds);
    if (unpressed) ProcessRelease(t, thresholds);
}

void ProcessFingers(const host::Input& input) {
    auto& s = S();
    for (const host::Touch& finger : input.Touches()) {
        UITouch& t = s.touches[finger.fingerId];
        const bool began = finger.phase == host::TouchPhase::Began;
        if (began) {
            // Finger ids can come back, so a new touch starts from a fresh state and takes over
            // nothing from an earlier one.
            t = UITouch{};
            t.pos = t.lastPos = finger.position;
        } else {
            t.lastPos = t.pos;
            t.delta = finger.position - t.pos;
            t.pos = finger.position;
        }
        s.lastEventPosition = t.pos;
        // A resting finger keeps the object found before and saves the raycast, even if the UI
        // beneath it has changed.
        if (finger.phase != host::TouchPhase::Stationary) {
            auto found = RaycastAt(t.pos);
            t.current = found.object;
            if (found.camera) s.current = found.camera;
        }
        const bool unpressed =
            finger.phase == host::TouchPhase::Ended || finger.phase == host::TouchPhase::Canceled;
        // Must come before ProcessTouch: a cancelled finger still ends its drag and press but gets
        // no click.
        if (finger.phase == host::TouchPhase::Canceled) t.clickNotification = ClickNotification::None;
        SetCurrent(&t, finger.fingerId);
        ProcessTouch(t, began, unpressed,
                     {UIEventCamera::kTouchDragThreshold, UIEventCamera::kTouchClickThreshold});
        // The pointer is dropped before the entry is erased, so it cannot outlive what it points
        // at.
        SetCurrent(nullptr, UIEventCamera::kNoTouch);
        if (unpressed) s.touches.erase(finger.fingerId);
    }
}

void ProcessPointer(const host::Input& input) {
    auto& s = S();
    const glm::vec2 pos(input.MousePosition());
    // Compared before the loop overwrites the stored position. The buttons are moved together, so
    // button 0 stands for them.
    const bool moved = pos != s.mouse[0].pos;
    for (auto& m : s.mouse) {
        m.lastPos = m.pos;
        m.delta = pos - m.pos;
        m.pos = pos;
    }
    // One raycast serves the hover and the buttons alike. A miss keeps the camera that was current
    // before.
    auto found = RaycastAt(pos);
    if (found.camera) s.current = found.camera;
    for (auto& m : s.mouse) m.current = found.object;

    // A press that began in an earlier frame holds the hover where it was;
    // a press of this frame lands on the hovered object.
    bool busy = false;
    bool pressing = false;
    for (int b = 0; b < host::Input::kButtonCount; ++b) {
        // A button held from earlier or released now makes the pointer busy; one pressed now does
        // not, so the hover can still move to its target first.
        busy = busy || (input.GetMouseButton(b) && !input.GetMouseButtonDown(b)) || input.GetMouseButtonUp(b);
        pressing = pressing || input.GetMouseButtonDown(b);
    }
    if (moved || busy || pressing) s.lastEventPosition = pos;
    if (!busy) {
        SetCurrent(&s.mouse[0], -1);
        SetHovered(found.object);
    }
    for (int b = 0; b < host::Input::kButtonCount; ++b) {
        const bool pressed = input.GetMouseButtonDown(b);
        const bool unpressed = input.GetMouseButtonUp(b);
        if (!pressed && !unpressed && !input.GetMouseButton(b)) continue;
        if (pressed) HideTooltip();
        // Buttons get negative ids: 0 becomes -1, 1 becomes -2, 2 becomes -3.
        SetCurrent(&s.mouse[static_cast<size_t>(b)], -1 - b);
        ProcessTouch(s.mouse[static_cast<size_t>(b)], pressed, unpressed,
                     {UIEventCamera::kMouseDragThreshold, UIEventCamera::kMouseClickThreshold});
    }
    const float scroll = input.GetAxis(host::Input::kScrollAxis);
    // The wheel goes to the hovered object, which during a held press may differ from what lies
    // under the pointer.
    if (scroll != 0 && s.hovered) {
        SetCurrent(&s.mouse[0], -1);
        UIEventCamera::Notify(Raw(s.hovered), "OnScroll", scroll);
    }
    // Movement restarts the timer, so the delay counts from the last move or change of hover. The
    // tooltip also waits until no button is in use.
    if (moved) {
        HideTooltip();
        s.hoverSince = Now();
    } else if (!busy && !pressing && s.hovered && !s.tooltip &&
               Now() - s.hoverSince >= UIEventCamera::kTooltipDelay) {
        SetCurrent(&s.mouse[0], -1);
        // Stored before the notice; while it is set, later passes do not send the event again.
        s.tooltip = s.hovered;
        UIEventCamera::Notify(Raw(s.tooltip), "OnTooltip", true);
    }
    SetCurrent(nullptr, UIEventCamera::kNoTouch);
}

void ProcessKeys(const host::Input& input) {
    auto& s = S();
    if (!Raw(s.selected)) return;
    // The selection is read again for each key, since a receiver may move it, as with a key that
    // goes to the next field. The remaining keys then reach the new object.
    for (const auto& key : input.KeysPressed()) UIEventCamera::Notify(Raw(s.selected), "OnKey", key);
    // Opposite keys cancel out: right and left together give 0, and up alone gives (0, 1). The
    // event repeats in each pass while the keys are held.
    const glm::vec2 pan((input.GetKey("right") ? 1.0f : 0.0f) - (input.GetKey("left") ? 1.0f : 0.0f),
                        (input.GetKey("up") ? 1.0f : 0.0f) - (input.GetKey("down") ? 1.0f : 0.0f));
    if (pan != glm::vec2(0.0f)) UIEventCamera::Notify(Raw(s.selected), "OnPan", pan);
}

void Deliver(host::SceneObject& go, std::string_view name, const UIEventValue& value) {
    // A copy of the list, so receivers can add or remove components while it is walked.
    const auto components = go.Components();
    for (const auto& component : components) {
        // Tested right before each call, because an earlier receiver may have destroyed or
        // disabled this component.
        if (component->IsDestroyed() || !component->IsActiveAndEnabled()) continue;
        if (auto* receiver = dynamic_cast<UIEventReceiver*>(component.get()))
            host::Host::Current().Guard(component.get(), [&] { receiver->OnUIEvent(name, value); });
    }
}

}  // namespace

std::string DescribeEventValue(const UIEventValue& value) {
    // One overload for each kind of value; the vector reuses the one for floats. With %g, 3.0
    // becomes "3" and (1, -0.5) becomes "(1, -0.5)". An event without a value gives an empty
    // string, a null object the word "null".
    struct Describe {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(float f) const {
            char text[32];
            std::snprintf(text, sizeof text, "%g", static_cast<double>(f));
            return text;
        }
        std::string operator()(glm::vec2 v) const {
            std::string text(1, '(');
            text += (*this)(v.x);
            text += ", ";
            text += (*this)(v.y);
            text += ')';
            return text;
        }
        std::string operator()(host::SceneObject* o) const { return o ? o->Path() : "null"; }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Describe{}, value);
}

// ---------------------------------------------------------------- the list

host::Camera* UIEventCamera::cachedCamera() {
    // Looked up on each call, so a camera added later is found. The warning is given once per
    // event camera, since List asks repeatedly.
    auto camera = Object() ? Object()->GetComponent<host::Camera>() : nullptr;
    if (!camera && !m_warnedNoCamera) {
        m_warnedNoCamera = true;
        host::Host::Current().Log(host::LogType::Warning, "Failed to use the event camera on '" + Name() +
                                                              "': the object has no camera.");
    }
    return camera.get();
}

std::vector<UIEventCamera*> UIEventCamera::List() {
    std::vector<UIEventCamera*> out;
    for (UIEventCamera* c : S().cameras)
        if (c->cachedCamera()) out.push_back(c);
    // Highest camera depth first. The sort is stable, so cameras of equal depth keep the order in
    // which they were enabled.
    std::stable_sort(out.begin(), out.end(), [](UIEventCamera* a, UIEventCamera* b) {
        return a->cachedCamera()->depth > b->cachedCamera()->depth;
    });
    return out;
}

UIEventCamera* UIEventCamera::First() {
    auto list = List();
    return list.empty() ? nullptr : list.front();
}

void UIEventCamera::OnEnable() {
    auto& cameras = S().cameras;
    // Guards against a second entry for the same camera.
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
}

void UIEventCamera::OnDisable() {
    std::erase(S().cameras, this);
    // The shared state holds a plain pointer, so it has to let go of a camera that leaves the
    // list.
    if (S().current == this) S().current = nullptr;
}

void UIEventCamera::OnUpdate() {
    if (First() != this) return;
    const long long frame = host::Host::Current().Time().frameCount;
    // The front camera can change within a frame, for instance when a receiver disables it. The
    // frame number keeps the new front from running a second pass, and it is stored before the
    // pass for that reason.
    if (S().lastPassFrame == frame) return;
    S().lastPassFrame = frame;
    ProcessEvents();
}

// The switches of the camera running the pass decide for all cameras. Keys come last, so they go
// to an object selected by a press in this same pass. The once-per-frame check is in OnUpdate; a
// direct call runs another pass.
void UIEventCamera::ProcessEvents() {
    const host::Input& input = host::Host::Current().Input();
    S().pre.Invoke();
    if (useTouch) ProcessFingers(input);
    if (useMouse && input.MousePresent()) ProcessPointer(input);
    if (useKeyboard) ProcessKeys(input);
    S().post.Invoke();
    SetCurrent(nullptr, kNoTouch);
}

// ---------------------------------------------------------------- dispatch

void UIEventCamera::Notify(host::SceneObject* go, const std::string& name, const UIEventValue& value) {
    auto& s = S();
    // Such a notice is dropped without a log entry, so callers can pass a null target freely.
    if (!go || go->IsDestroyed() || !go->ActiveInHierarchy()) return;
    if (s.notifyDepth >= kMaxNotifyDepth) return;
    UIEventRecord record{host::Host::Current().Time().frameCount, go->Path(), name, DescribeEventValue(value),
                         true};
    // A refused notice is logged as not delivered and reaches neither the object nor the generic
    // handler.
    if (s.filter && !s.filter(go, name)) {
        record.delivered = false;
        s.log.push_back(std::move(record));
        return;
    }
    // Logged before delivery, so events sent by receivers stand after the one that caused them.
    // The delivered flag tells that the filter let it through, not that a receiver was there.
    s.log.push_back(std::move(record));
    // Both objects are held here, as a receiver may destroy the target or replace the generic
    // handler; this event still goes to the handler set when it began.
    auto keep = go->shared_from_this();
    auto generic = s.generic;
    ++s.notifyDepth;
    Deliver(*go, name, value);
    // Skipped when the generic handler is the target, which would otherwise get the event twice.
    if (Raw(generic) && generic.get() != go) Deliver(*generic, name, value);
    --s.notifyDepth;
}

// Runs a full raycast, so a hit also replaces lastHit. The returned pointer does not keep the
// object alive.
host::SceneObject* UIEventCamera::GetRaycastGo(glm::vec2 screenPoint) {
    return Raw(RaycastAt(screenPoint).object);
}

// ---------------------------------------------------------------- state

UIEventCamera* UIEventCamera::current() {
    return S().current;
}
host::Camera* UIEventCamera::currentCamera() {
    return S().current ? S().current->cachedCamera() : nullptr;
}
int UIEventCamera::currentTouchID() {
    return S().currentTouchID;
}
UITouch* UIEventCamera::currentTouch() {
    return S().currentTouch;
}
glm::vec2 UIEventCamera::lastEventPosition() {
    return S().lastEventPosition;
}
const UILastHit& UIEventCamera::lastHit() {
    return S().lastHit;
}
host::SceneObject* UIEventCamera::hoveredObject() {
    return Raw(S().hovered);
}
host::SceneObject* UIEventCamera::pressedObject() {
    auto& s = S();
    // During a notice the answer is that touch's object, even if null. Outside one, the mouse
    // buttons are searched first, then the fingers by rising id.
    if (s.currentTouch) return Raw(s.currentTouch->pressed);
    for (const auto& m : s.mouse)
        if (Raw(m.pressed)) return Raw(m.pressed);
    for (const auto& [id, touch] : s.touches)
        if (Raw(touch.pressed)) return Raw(touch.pressed);
    return nullptr;
}
host::SceneObject* UIEventCamera::selectedObject() {
    return Raw(S().selected);
}
void UIEventCamera::SetSelectedObject(host::SceneObject* object) {
    // Sends the same OnSelect notices as a press does; null deselects.
    Select(Hold(object));
}
host::SceneObject* UIEventCamera::tooltipObject() {
    return Raw(S().tooltip);
}
host::SceneObject* UIEventCamera::genericEventHandler() {
    return Raw(S().generic);
}
void UIEventCamera::SetGenericEventHandler(host::SceneObject* object) {
    // Held by shared pointer, so the handler stays in memory until it is replaced or the state is
    // reset.
    S().generic = Hold(object);
}

// Answers from the last pass, without a new raycast: a finger over an object is enough, and the
// hover counts while a mouse is present.
bool UIEventCamera::isOverUI() {
    auto& s = S();
    for (const auto& [id, touch] : s.touches)
        if (Raw(touch.current)) return true;
    auto* host = host::Host::CurrentOrNull();
    return host && host->Input().MousePresent() && Raw(s.hovered);
}

// Gives the filter itself, to be assigned by the caller; while it is empty, notices pass
// unfiltered.
std::function<bool(host::SceneObject*, const std::string&)>& UIEventCamera::canNotifyEvent() {
    return S().filter;
}
UIHandlerList<>& UIEventCamera::preEventProcessed() {
    return S().pre;
}
UIHandlerList<>& UIEventCamera::postEventProcessed() {
    return S().post;
}

// The log grows with each notice until it is cleared or the shared state is reset.
const std::vector<UIEventRecord>& UIEventCamera::DeliveryLog() {
    return S().log;
}
void UIEventCamera::ClearDeliveryLog() {
    S().log.clear();
}

void UIEventCamera::ResetShared() {
    auto& s = S();
    host::Host* current = s.host;
    // Empties the camera list, handlers and filter too, so a camera that is already enabled takes
    // part again after its next OnEnable. The host is put back so that S() does not see a change.
    s = Shared{};
    s.host = current;
}

nlohmann::ordered_json UIEventCamera::Dump() {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (UIEventCamera* c : List()) {
        nlohmann::ordered_json entry;
        entry["object"] = c->Object()->Path();
        entry["depth"] = c->cachedCamera()->depth;
        c->DumpInto(entry);
        out.push_back(std::move(entry));
    }
    return out;
}

// WriteFields builds on this, so a key added here also appears in the written fields.
void UIEventCamera::DumpInto(nlohmann::ordered_json& out) const {
    out["eventReceiverMask"] = eventReceiverMask;
    out["useMouse"] = useMouse;
    out["useTouch"] = useTouch;
    out["useKeyboard"] = useKeyboard;
    out["useController"] = useController;
    out["canNotifyEvent"] = static_cast<bool>(canNotifyEvent());
}

ClickNotification UIEventCamera::currentClickNotification() {
    return S().currentTouch ? S().currentTouch->clickNotification : ClickNotification::None;
}

// Applies to the touch being processed and does nothing outside one. Setting None from an OnPress
// receiver keeps that press from clicking.
void UIEventCamera::SetCurrentClickNotification(ClickNotification notification) {
    if (S().currentTouch) S().currentTouch->clickNotification = notification;
}

void UIEventCamera::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    eventReceiverMask = host::IntegerField<int>(fields, "eventReceiverMask", eventReceiverMask);
    // A missing key keeps the present value; one that is not a boolean throws. Values are stored
    // as they are read, so those before a failing key have already changed.
    auto flag = [&fields](const char* key, bool& value) {
        auto it = fields.find(key);
        if (it == fields.end()) return;
        if (!it->is_boolean()) host::ThrowFieldError(key, *it, "true or false");
        value = it->get<bool>();
    };
    flag("useMouse", useMouse);
    flag("useTouch", useTouch);
    flag("useKeyboard", useKeyboard);
    flag("useController", useController);
}

nlohmann::json UIEventCamera::WriteFields() const {
    nlohmann::ordered_json switches;
    DumpInto(switches);
    auto fields = Component::WriteFields();
    // Copied key by key from the ordered JSON type into the plain one, replacing base fields of
    // the same name.
    for (const auto& [key, value] : switches.items()) fields[key] = value;
    return fields;
}

}  // namespace uikit
