/*
 * Registers the scrolling and layout component types in a host's registry under their script-style
 * names, then clears the scroll view's creation seam. That seam is set through a static call, not
 * on the host, so a fresh install must reset what an earlier host may have left.
 */
#include "platform/uikit/UikitScrollModule.h"

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/uikit/UICenterOnChild.h"
#include "platform/uikit/UIDragScrollView.h"
#include "platform/uikit/UIEnvelope.h"
#include "platform/uikit/UIGrid.h"
#include "platform/uikit/UIRecyclingList.h"
#include "platform/uikit/UIScrollBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISpringPanel.h"
#include "platform/uikit/UISpringPosition.h"
#include "platform/uikit/UITable.h"

namespace uikit {

void InstallScrolling(host::Host& host) {
    auto& registry = host.Registry();
    // UIScrollView stands for the whole set. When it is present the call returns before touching
    // the seam, so repeating it does not drop a seam set since.
    if (registry.Has("UIScrollView")) return;
    registry.Register<UIScrollView>("UIScrollView");
    registry.Register<UIScrollBar>("UIScrollBar");
    registry.Register<UIDragScrollView>("UIDragScrollView");
    registry.Register<UISpringPanel>("UISpringPanel");
    registry.Register<UISpringPosition>("UISpringPosition");
    registry.Register<UICenterOnChild>("UICenterOnChild");
    registry.Register<UIGrid>("UIGrid");
    registry.Register<UITable>("UITable");
    registry.Register<UIEnvelope>("UIEnvelope");
    registry.Register<UIRecyclingList>("UIRecyclingList");
    // The creation seam belongs to the host that installs it.
    UIScrollView::SetCreatedSeam(nullptr);
}

}  // namespace uikit
