/*
 * Connects the widget classes to the host and to Lua through two separate entry points. One gives
 * the component registry a name for each class, and the other exposes ScreenFit's two methods to
 * scripts.
 */
#include "widgets/WidgetsModule.h"

#include "platform/host/ComponentRegistry.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "widgets/CustomFadeScaleAndPosToCenter.h"
#include "widgets/CustomFlayToTarget.h"
#include "widgets/CustomRotTween.h"
#include "widgets/CustomSliderValueTween.h"
#include "widgets/GuideMask.h"
#include "widgets/HyperlinkListener.h"
#include "widgets/LMDragDropItem.h"
#include "widgets/ScreenFit.h"
#include "widgets/SearchBox.h"
#include "widgets/SetStars.h"
#include "widgets/UIButtonStateColor.h"
#include "widgets/UILocalizeMultiKey.h"
#include "widgets/UnequalWidthList.h"

namespace Lumara {

void RegisterWidgetComponents(host::ComponentRegistry& registry) {
    // The strings are the names templates use, so changing one breaks the templates that mention
    // it although the code still compiles. A new widget needs its own line here before a template
    // can name it.
    registry.Register<ScreenFit>("ScreenFit");
    registry.Register<GuideMask>("GuideMask");
    registry.Register<LMDragDropItem>("LMDragDropItem");
    registry.Register<HyperlinkListener>("HyperlinkListener");
    registry.Register<UILocalizeMultiKey>("UILocalizeMultiKey");
    registry.Register<UIButtonStateColor>("UIButtonStateColor");
    registry.Register<SetStars>("SetStars");
    registry.Register<SearchBox>("SearchBox");
    registry.Register<UnequalWidthList>("UnequalWidthList");
    registry.Register<CustomFadeScaleAndPosToCenter>("CustomFadeScaleAndPosToCenter");
    registry.Register<CustomFlayToTarget>("CustomFlayToTarget");
    registry.Register<CustomRotTween>("CustomRotTween");
    registry.Register<CustomSliderValueTween>("CustomSliderValueTween");
}

void RegisterWidgetsBindings(luab::State& state) {
    // Scripts find the class under this module name, not under the C++ namespace. The method
    // strings are likewise separate from the member names.
    luab::Module(state, "FrameWork")
        .Class<ScreenFit, host::Component>("ScreenFit")
        .Method("FitScreen", &ScreenFit::FitScreen)
        .Method("ResetCameraRect", &ScreenFit::ResetCameraRect);
}

}  // namespace Lumara
