/*
 * Attaches one of two command buffers to the light on the same object while the component is
 * enabled. The removal step is shared by switching on and switching off.
 */
#include "render/TransParentShadow.h"

#include "platform/graphics/Light.h"
#include "render/GraphicsConfig.h"

namespace FrameWork {

namespace {

// The transparent pass reads the screen-space mask; the built-in one follows
// the shadow map itself.
constexpr host::LightEvent kTransparentEvent = host::LightEvent::AfterScreenspaceMask;
constexpr host::LightEvent kShadowMapEvent = host::LightEvent::AfterShadowMap;

}  // namespace

// Both buffers are taken off because the configured type may have changed since the last
// switch-on. Without a light nothing is removed or noted.
void TransParentShadow::RemoveBuffers() {
    auto light = Object()->GetComponent<host::Light>();
    if (!light) return;
    light->RemoveCommandBuffer(kTransparentEvent, mTransparentShadow);
    light->RemoveCommandBuffer(kShadowMapEvent, mShadowMap);
    Changes.push_back({false, TransparentShadowBufferName});
    Changes.push_back({false, ShadowMapBufferName});
}

void TransParentShadow::OnEnable() {
    // Clearing first keeps a repeated switch-on from attaching a buffer twice. With type 2,
    // `Changes` gains two removals and then one addition.
    RemoveBuffers();
    auto light = Object()->GetComponent<host::Light>();
    if (!light) return;
    switch (GraphicsConfig::ShadowCammandType) {
        case 2:
            light->AddCommandBuffer(kTransparentEvent, mTransparentShadow);
            Changes.push_back({true, TransparentShadowBufferName});
            break;
        case 1:
            light->AddCommandBuffer(kShadowMapEvent, mShadowMap);
            Changes.push_back({true, ShadowMapBufferName});
            break;
        default:
            break;
    }
}

void TransParentShadow::OnDisable() {
    RemoveBuffers();
}

}  // namespace FrameWork
