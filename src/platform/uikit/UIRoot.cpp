/*
 * Turns the host's screen size and the design size into a UI scale, and keeps the list of live
 * roots. The pixel adjustment, the view size and the scale all derive from ActiveHeight. Creation
 * lists and scales a root, updates scale it again so that a changed screen takes effect, and
 * destruction takes it off the list.
 */
#include "platform/uikit/UIRoot.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Screen.h"
#include "platform/host/JsonFields.h"

namespace uikit {

namespace {

// Holds plain pointers without ownership, so a root has to leave the list before its memory goes.
std::vector<UIRoot*>& Roots() {
    static std::vector<UIRoot*> roots;
    return roots;
}

}  // namespace

UIRoot::UIRoot() = default;

UIRoot::~UIRoot() {
    Unlist();
}

const std::vector<UIRoot*>& UIRoot::List() {
    return Roots();
}

UIRoot* UIRoot::Root() {
    return Roots().empty() ? nullptr : Roots().front();
}

glm::ivec2 UIRoot::ScreenSize() {
    return {std::max(1, host::Screen::Width()), std::max(1, host::Screen::Height())};
}

// With fitWidth and a 1280 x 720 design, a 960 x 720 screen has aspect 1.33 against 1.78, so the
// height becomes 1280 / 1.33 = 960.
int UIRoot::ActiveHeight() const {
    const glm::vec2 screen(ScreenSize());
    const int height = std::max(kMinDesignSide, manualHeight);
    if (!fitWidth) return height;
    const float width = static_cast<float>(std::max(kMinDesignSide, manualWidth));
    const float aspect = screen.x / screen.y;
    const float designAspect = width / static_cast<float>(height);
    // A screen narrower than the design shows more height to keep the width.
    if (aspect < designAspect) return static_cast<int>(std::lround(width / aspect));
    return height;
}

float UIRoot::PixelSizeAdjustment() const {
    return static_cast<float>(ActiveHeight()) / static_cast<float>(ScreenSize().y);
}

glm::vec2 UIRoot::ViewSize() const {
    const float adjustment = PixelSizeAdjustment();
    return glm::vec2(ScreenSize()) * adjustment;
}

void UIRoot::UpdateScale() {
    const float s = Scale();
    transform().localScale = glm::vec3(s, s, s);
}

void UIRoot::OnCreate() {
    if (!m_listed) {
        Roots().push_back(this);
        m_listed = true;
    }
    UpdateScale();
}

void UIRoot::OnUpdate() {
    UpdateScale();
}

void UIRoot::OnDestroy() {
    Unlist();
}

// Reached from both OnDestroy and the destructor; the flag makes the second call do nothing.
void UIRoot::Unlist() {
    if (!m_listed) return;
    std::erase(Roots(), this);
    m_listed = false;
}

void UIRoot::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    manualWidth = host::IntegerField<int>(fields, "manualWidth", manualWidth);
    manualHeight = host::IntegerField<int>(fields, "manualHeight", manualHeight);
    if (auto it = fields.find("fitWidth"); it != fields.end() && it->is_boolean()) fitWidth = it->get<bool>();
}

nlohmann::json UIRoot::WriteFields() const {
    return {{"manualWidth", manualWidth}, {"manualHeight", manualHeight}, {"fitWidth", fitWidth}};
}

}  // namespace uikit
