#pragma once

#include "platform/graphics/CameraNotices.h"
#include "render/CaputureToRenderTextureBase.h"

namespace FrameWork {

// On a camera's object: takes that camera's next image into a render texture
// of the image's size (the camera still gets its picture) and answers with
// it. The blurred and darkened looks belong to the capture effects; this one
// copies the pixels as they are.
class CaputureToRenderTexture : public CaputureToRenderTextureBase, public host::CameraNotices {
public:
    bool HasImageHook() const override { return mPending && IsActiveAndEnabled(); }
    void OnRenderImage(host::Camera& camera, const std::shared_ptr<host::RenderTexture>& source,
                       const std::shared_ptr<host::RenderTexture>& destination) override;

protected:
    // The picture the capture keeps, made from the camera's image.
    virtual std::shared_ptr<host::RenderTexture> Take(const std::shared_ptr<host::RenderTexture>& source);
};

}  // namespace FrameWork
