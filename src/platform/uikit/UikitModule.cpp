/*
 * Sets the toolkit up in a host: it registers the component types by name, resets static hooks
 * left in the button sound and input classes, and adds the per-frame panel update. Events and
 * scrolling are delegated to their own install functions.
 */
#include "platform/uikit/UikitModule.h"

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIActiveAnimation.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIButtonSound.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UILocalize.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIPlayTween.h"
#include "platform/uikit/UIPopupList.h"
#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UITypewriter.h"
#include "platform/uikit/UITweenColor.h"
#include "platform/uikit/UITweenPosition.h"
#include "platform/uikit/UITweenRotation.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitEvents.h"
#include "platform/uikit/UikitScrollModule.h"

namespace uikit {

// The render hook owns its frame counter, which starts at 0 and is raised before use, so the first
// update runs as frame 1 and no two calls of the hook share an id until the counter runs out.
void Install(host::Host& host) {
    auto& registry = host.Registry();
    // UIPanel stands for the whole set: if it is present, a second call does nothing, so the
    // render hook is not added twice and seams set since the first call survive.
    if (registry.Has("UIPanel")) return;
    registry.Register<UIRoot>("UIRoot");
    registry.Register<UIPanel>("UIPanel");
    registry.Register<UIWidget>("UIWidget");
    registry.Register<UISprite>("UISprite");
    registry.Register<UITexture>("UITexture");
    InstallEvents(host);
    registry.Register<UILabel>("UILabel");
    registry.Register<UILocalize>("UILocalize");
    registry.Register<UITypewriter>("UITypewriter");
    registry.Register<UIButton>("UIButton");
    registry.Register<UIButtonSound>("UIButtonSound");
    registry.Register<UITweenPosition>("UITweenPosition");
    registry.Register<UITweenRotation>("UITweenRotation");
    registry.Register<UITweenColor>("UITweenColor");
    registry.Register<UIPlayTween>("UIPlayTween");
    registry.Register<UIProgressBar>("UIProgressBar");
    registry.Register<UISlider>("UISlider");
    registry.Register<UIPopupList>("UIPopupList");
    registry.Register<UIInput>("UIInput");
    registry.Register<UIActiveAnimation>("UIActiveAnimation");
    InstallScrolling(host);
    // The play seam belongs to the host that installs it.
    UIButtonSound::SetPlaySeam(nullptr);
    // The default records are static too, so they are emptied along with the seam and do not carry
    // over to this host.
    UIButtonSound::ClearDefaultRecords();
    // Must stay behind the early return, or a repeated call would drop a select seam set after
    // installation.
    UIInput::SetSelectSeam(nullptr);
    // Final alphas are cached per frame id; each step is a frame of its own.
    host.AddRenderPhaseHook(kDrawCallOrder, [frame = 0]() mutable { UIPanel::UpdateAll(++frame); });
}

}  // namespace uikit
