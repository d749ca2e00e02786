#pragma once

#include "render/CaputureToRenderTexture.h"

namespace host {
class Texture;
}

namespace FrameWork {

// A capture of `srcTexture` in place of the camera's image, taken at the
// camera's next image, at the texture's size.
class BlurComponent : public CaputureToRenderTexture {
public:
    std::shared_ptr<host::Texture> srcTexture;

protected:
    std::shared_ptr<host::RenderTexture> Take(const std::shared_ptr<host::RenderTexture>& source) override;
};

}  // namespace FrameWork
