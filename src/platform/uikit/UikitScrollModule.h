#pragma once

namespace host {
class Host;
}

namespace uikit {

// The scrolling and layout types: "UIScrollView", "UIScrollBar",
// "UIDragScrollView", "UISpringPanel", "UISpringPosition",
// "UICenterOnChild", "UIGrid", "UITable", "UIEnvelope" and
// "UIRecyclingList". Called by uikit::Install.
void InstallScrolling(host::Host& host);

}  // namespace uikit
