/*
 * Slides an object towards a target one step per frame. Begin prepares and enables the object's
 * single spring, OnUpdate gets the next position from spring::Approach, and MoveBy applies the
 * difference, either through the scroll view or to the object and its panel directly.
 */
#include "platform/uikit/UISpringPanel.h"

#include "platform/host/SceneObject.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISpring.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

std::shared_ptr<UISpringPanel> UISpringPanel::Begin(host::SceneObject& object, const glm::vec3& target,
                                                    float strength) {
    auto spring = object.GetComponent<UISpringPanel>();
    if (!spring) spring = object.AddComponent<UISpringPanel>();
    spring->target = target;
    spring->strength = strength;
    spring->onFinished.Clear();
    spring->SetEnabled(true);
    return spring;
}

void UISpringPanel::MoveBy(const glm::vec3& step) {
    // The view takes the whole step, so returning here keeps the object from moving twice.
    if (auto view = Object()->GetComponent<UIScrollView>()) {
        view->MoveRelative(step);
        return;
    }
    transform().localPosition += step;
    // A step of (5, 0, 0) lowers the clip offset's x by 5, cancelling the object's own move.
    if (auto panel = Object()->GetComponent<UIPanel>())
        panel->SetClipOffset(panel->ClipOffset() - glm::vec2(step));
}

void UISpringPanel::OnUpdate() {
    const glm::vec3 before = transform().localPosition;
    bool arrived = false;
    const glm::vec3 after = spring::Approach(before, target, strength, RealTimeDelta(), arrived);
    MoveBy(after - before);
    if (!arrived) return;
    // Disabled before the handlers run; doing it afterwards would switch off a spring that a
    // handler had just restarted.
    SetEnabled(false);
    onFinished.Execute(this);
}

void UISpringPanel::DumpInto(nlohmann::ordered_json& out) const {
    out["target"] = ToJson(target);
    out["strength"] = strength;
    out["springing"] = Enabled();
}

void UISpringPanel::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    // Read into locals first, so a read that throws leaves both target and strength as they were.
    glm::vec3 t = target;
    float s = strength;
    ReadVec3(fields, "target", t);
    ReadFloat(fields, "strength", s);
    target = t;
    strength = s;
}

nlohmann::json UISpringPanel::WriteFields() const {
    return {{"target", ToJson(target)}, {"strength", strength}};
}

}  // namespace uikit
