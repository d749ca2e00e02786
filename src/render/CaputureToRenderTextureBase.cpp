/*
 * Holds the shared end of a capture: the pending flag, the kept texture and the callback.
 */
#include "render/CaputureToRenderTextureBase.h"

#include "framework/BaseCommonCallFun.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/host/Host.h"

namespace FrameWork {

void CaputureToRenderTextureBase::Cancle() {
    mPending = false;
}

void CaputureToRenderTextureBase::Release() {
    mPending = false;
    if (CaputureReturnTexture) CaputureReturnTexture->Destroy();
    CaputureReturnTexture.reset();
    // The check keeps a second Release from destroying the component twice.
    if (!IsDestroyed()) host::Host::Current().Destroy(this);
}

void CaputureToRenderTextureBase::Deliver(std::shared_ptr<host::RenderTexture> texture) {
    // Flag and texture are set before the callback runs, so it sees a finished capture.
    mPending = false;
    CaputureReturnTexture = std::move(texture);
    // A callback may release this component: call through a copy.
    if (auto callback = CallBack) callback->Invoke(CaputureReturnTexture);
}

}  // namespace FrameWork
