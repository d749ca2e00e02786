/*
 * Passes each camera image on and, while a capture is pending, also copies it into a new texture
 * for the base class to deliver.
 */
#include "render/CaputureToRenderTexture.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/RenderTexture.h"

namespace FrameWork {

void CaputureToRenderTexture::OnRenderImage(host::Camera& /*camera*/,
                                            const std::shared_ptr<host::RenderTexture>& source,
                                            const std::shared_ptr<host::RenderTexture>& destination) {
    // This comes before the pending test, so the camera gets its picture even when nothing is
    // captured.
    host::Graphics::Blit(source, destination);
    if (!mPending) return;
    // Deliver stays last because its callback may release this component.
    Deliver(Take(source));
}

std::shared_ptr<host::RenderTexture> CaputureToRenderTexture::Take(
    const std::shared_ptr<host::RenderTexture>& source) {
    auto texture = std::make_shared<host::RenderTexture>(source->Width(), source->Height(), 0);
    texture->SetName("CaputureToRenderTexture");
    host::Graphics::Blit(source, texture);
    return texture;
}

}  // namespace FrameWork
