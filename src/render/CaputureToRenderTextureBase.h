#pragma once

#include <memory>

#include "platform/host/Component.h"

namespace host {
class RenderTexture;
}

namespace FrameWork {

class BaseCommonCallFun;

// A capture into a render texture that answers through `CallBack` with the
// texture (a std::shared_ptr<host::RenderTexture> in the value).
class CaputureToRenderTextureBase : public host::Component {
public:
    // Stops a capture that has not happened yet; the callback is not called.
    virtual void Cancle();
    // Frees the captured texture and this component.
    virtual void Release();
    bool Pending() const { return mPending; }

    std::shared_ptr<BaseCommonCallFun> CallBack;
    float darkness = 0;
    std::shared_ptr<host::RenderTexture> CaputureReturnTexture;

protected:
    // Keeps the texture and answers with it, once.
    void Deliver(std::shared_ptr<host::RenderTexture> texture);
    bool mPending = true;
};

}  // namespace FrameWork
