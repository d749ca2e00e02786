/*
 * Replaces the picture a camera capture keeps with a plain copy of a chosen texture; the base
 * class still decides when it is taken and delivers it.
 */
#include "render/BlurComponent.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/host/Asset.h"

namespace FrameWork {

std::shared_ptr<host::RenderTexture> BlurComponent::Take(const std::shared_ptr<host::RenderTexture>& source) {
    // Without a source texture the camera's own image is captured.
    if (!srcTexture) return CaputureToRenderTexture::Take(source);
    auto texture = std::make_shared<host::RenderTexture>(srcTexture->Width(), srcTexture->Height(), 0);
    texture->SetName("BlurComponent");
    host::Graphics::Blit(srcTexture, texture);
    return texture;
}

}  // namespace FrameWork
