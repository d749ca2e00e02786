#pragma once

namespace host {
class Host;
}

namespace uikit {

// The render-phase place of the draw-call step: after the after-frame
// notices, before the cameras draw what it built.
constexpr int kDrawCallOrder = -100;

// Puts the toolkit into a host: the component types "UIRoot", "UIPanel",
// "UIWidget", "UISprite", "UITexture", "UILabel", "UILocalize" and
// "UITypewriter", and the draw-call step of the
// render phase. Called after the graphics and physics installers; a second
// call into the same host changes nothing.
void Install(host::Host& host);

}  // namespace uikit
