/*
 * Limits a camera to a centred strip on wide screens, using a viewport given in fractions of the
 * screen.
 */
#include "widgets/ScreenFit.h"

#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/host/SceneObject.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

void ScreenFit::FitScreen() {
    WidgetRecord("ScreenFit.FitScreen");
    auto camera = Object() ? Object()->GetComponent<host::Camera>() : nullptr;
    const float width = static_cast<float>(host::Screen::Width());
    const float height = static_cast<float>(host::Screen::Height());
    const float strip = height * kDesignAspect;
    // A pixel of slack: 1081 x 1920 is a 9:16 screen rounded, not a wide one.
    if (!camera || width - strip <= 1.0f) return;
    // On 1920 x 1080 the strip is 607.5 pixels wide, so the part is about 0.316 and the left edge
    // about 0.342.
    const float part = strip / width;
    camera->rect = {(1.0f - part) * 0.5f, 0.0f, part, 1.0f};
}

void ScreenFit::ResetCameraRect() {
    WidgetRecord("ScreenFit.ResetCameraRect");
    if (auto camera = Object() ? Object()->GetComponent<host::Camera>() : nullptr)
        camera->rect = {0, 0, 1, 1};
}

void ScreenFit::OnStart() {
    FitScreen();
}

}  // namespace Lumara
