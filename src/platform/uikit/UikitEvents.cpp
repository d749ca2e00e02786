/*
 * Makes the event camera and event listener known by name in a host's component registry, then
 * resets the camera's static state, which outlives any single host.
 */
#include "platform/uikit/UikitEvents.h"

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventListener.h"

namespace uikit {

void InstallEvents(host::Host& host) {
    auto& registry = host.Registry();
    registry.Register<UIEventCamera>("UIEventCamera");
    registry.Register<UIEventListener>("UIEventListener");
    UIEventCamera::ResetShared();
}

}  // namespace uikit
