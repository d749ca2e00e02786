#include "platform/graphics/GraphicsModule.h"

#include "platform/graphics/Camera.h"
#include "platform/graphics/CameraPass.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderLog.h"
#include "platform/graphics/RenderSettings.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/RenderTexturePool.h"
#include "platform/graphics/Shader.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"

namespace host {

void GraphicsModule::Install(Host& host) {
    auto& registry = host.Registry();
    // The runner and AppStart may both install into one host; the second
    // call must not undo what ran in between.
    if (registry.Has("MeshFilter")) return;
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.Register<Light>("Light");
    registry.Register<Camera>("Camera");
    // Each frame's cameras render after the after-frame notices and before
    // the routines waiting for the end of the frame; the frame's log closes
    // after every other render-phase hook.
    host.AddRenderPhaseHook(kCameraPassOrder, [] { CameraPass::RunFrame(); });
    host.AddRenderPhaseHook(kRenderLogOrder, [] { RenderLog::EndFrame(); });
    RegisterAssetMaker(".shader", AssetKind::Shader,
                       [](const std::string& path, const std::string& bytes, const AssetLoader&) {
                           return Shader::Read(path, bytes);
                       });
    RegisterAssetMaker(".mat", AssetKind::Material,
                       [](const std::string& path, const std::string& bytes, const AssetLoader& siblings) {
                           return Material::Read(path, bytes, siblings);
                       });
    RegisterAssetMaker(".mesh", AssetKind::Mesh,
                       [](const std::string& path, const std::string& bytes, const AssetLoader&) {
                           return Mesh::Read(path, bytes);
                       });
    Shader::ResetGlobals();
    RenderSettings::Reset();
    RenderTexture::ResetDevice();
    RenderTexturePool::Instance().Reset();
    RenderLog::Current().Clear();
    RenderLog::LastFrame().Clear();
    Graphics::SetInvertCulling(false);
    Graphics::ResetWarnings();
    Raster::Reset();
}

}  // namespace host
