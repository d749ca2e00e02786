/*
 * Makes the graphics classes, enums and settings available to Lua scripts through a module named
 * "host". RegisterGraphicsBindings is the way in: it creates the module and hands it to one Bind
 * function for each group of types. Members whose types suit scripts are bound directly, while
 * small lambdas adapt the others by converting colours, checking pointers before they are
 * dereferenced or choosing an overload. The strings given here are the names scripts use, so
 * changing one breaks the scripts that rely on it.
 */
#include "platform/graphics/GraphicsBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/QualitySettings.h"
#include "platform/graphics/RenderSettings.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/RenderTexturePool.h"
#include "platform/graphics/Shader.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/Host.h"
#include "platform/lua/Color.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"

namespace host {

namespace {

// Scripts see colours as their own type, while the graphics classes keep them in a glm::vec4. Each
// colour member has to pass through this pair of helpers; a member bound with glm::vec4 directly
// shows up in scripts as a vector instead.
glm::vec4 FromColor(const luab::Color& c) {
    return {c.r, c.g, c.b, c.a};
}
// The way back, channel for channel. Nothing is clamped or converted between colour spaces here,
// so values above 1 pass through.
luab::Color ToColor(const glm::vec4& v) {
    return {v.r, v.g, v.b, v.a};
}

void BindShaderAndMaterial(luab::Module& module) {
    // The name has no setter and is the declared name, the same one Graphics::Blit looks up its
    // registered pass by. The global setters are wrapped in lambdas that fix the argument types:
    // SetGlobalVector takes a vector and SetGlobalColor a script colour, which is converted first.
    // Mind the two limits: globalMaximumLOD is a static property of the class, while maximumLOD
    // belongs to one shader.
    module.Class<Shader>("Shader")
        .StaticMethod("Find", &Shader::Find)
        .StaticMethod("PropertyToID", &Shader::PropertyToID)
        .StaticMethod("SetGlobalFloat", [](const std::string& n, float v) { Shader::SetGlobalFloat(n, v); })
        .StaticMethod("SetGlobalVector",
                      [](const std::string& n, glm::vec4 v) { Shader::SetGlobalVector(n, v); })
        .StaticMethod("SetGlobalColor",
                      [](const std::string& n, luab::Color c) { Shader::SetGlobalColor(n, FromColor(c)); })
        .StaticMethod("EnableKeyword", &Shader::EnableKeyword)
        .StaticMethod("DisableKeyword", &Shader::DisableKeyword)
        .StaticMethod("IsKeywordEnabled", &Shader::IsKeywordEnabled)
        .StaticProperty("globalMaximumLOD", &Shader::GlobalMaximumLOD, &Shader::SetGlobalMaximumLOD)
        .Property("name", [](const Shader& s) { return s.DeclaredName(); })
        .Property("renderQueue", [](const Shader& s) { return s.RenderQueue(); })
        .Property(
            "maximumLOD", [](const Shader& s) { return s.MaximumLOD(); },
            [](Shader& s, int lod) { s.SetMaximumLOD(lod); })
        .Property("passCount", [](const Shader& s) { return s.PassCount(); })
        .Method("GetInstanceID", [](const Shader& s) { return s.GetInstanceID(); });

    using M = Material;
    // A material is created from a shader handle and can be given another shader later through the
    // shader property. The color property takes no property name, whereas GetColor and SetColor
    // work on the named one; all of them convert between the two colour types. Numbers, vectors,
    // and texture offsets and scales are reached by name through Get and Set pairs.
    module.Class<Material>("Material")
        .Constructor(
            [](std::shared_ptr<Shader> shader) { return std::make_shared<Material>(std::move(shader)); })
        .Property(
            "name", [](const M& m) { return m.Name(); }, [](M& m, std::string n) { m.SetName(std::move(n)); })
        .Property(
            "shader", [](const M& m) { return m.shader(); },
            [](M& m, std::shared_ptr<Shader> s) { m.SetShader(std::move(s)); })
        .Property(
            "renderQueue", [](const M& m) { return m.RenderQueue(); },
            [](M& m, int q) { m.SetRenderQueue(q); })
        .Property(
            "color", [](const M& m) { return ToColor(m.Color()); },
            [](M& m, luab::Color c) { m.SetColor(FromColor(c)); })
        .Method("GetFloat", [](const M& m, const std::string& n) { return m.GetFloat(n); })
        .Method("SetFloat", [](M& m, const std::string& n, float v) { m.SetFloat(n, v); })
        .Method("GetInt", [](const M& m, const std::string& n) { return m.GetInt(n); })
        .Method("SetInt", [](M& m, const std::string& n, int v) { m.SetInt(n, v); })
        .Method("GetVector", [](const M& m, const std::string& n) { return m.GetVector(n); })
        .Method("SetVector", [](M& m, const std::string& n, glm::vec4 v) { m.SetVector(n, v); })
        .Method("GetColor", [](const M& m, const std::string& n) { return ToColor(m.GetColor(n)); })
        .Method("SetColor", [](M& m, const std::string& n, luab::Color c) { m.SetColor(n, FromColor(c)); })
        .Method("GetTextureOffset", [](const M& m, const std::string& n) { return m.GetTextureOffset(n); })
        .Method("SetTextureOffset", [](M& m, const std::string& n, glm::vec2 v) { m.SetTextureOffset(n, v); })
        .Method("GetTextureScale", [](const M& m, const std::string& n) { return m.GetTextureScale(n); })
        .Method("SetTextureScale", [](M& m, const std::string& n, glm::vec2 v) { m.SetTextureScale(n, v); })
        .Method("HasProperty", [](const M& m, const std::string& n) { return m.HasProperty(n); })
        .Method("EnableKeyword", &M::EnableKeyword)
        .Method("DisableKeyword", &M::DisableKeyword)
        .Method("IsKeywordEnabled", &M::IsKeywordEnabled)
        .Method("CopyPropertiesFromMaterial",
                [](M& m, std::shared_ptr<M> from) {
                    // The pointer is dereferenced for the call, so it must be checked first.
                    // Passing no material leaves this one as it was.
                    if (from) m.CopyPropertiesFromMaterial(*from);
                })
        .Method("GetInstanceID", [](const M& m) { return m.GetInstanceID(); });
}

void BindMeshes(luab::Module& module) {
    // The vertices and triangles are exchanged as whole lists. The getters return by value, so a
    // script that edits a list it has read must assign it back for the mesh to change. The counts
    // have no setter. MarkDynamic and RecalculateBounds are separate calls that the property
    // setters here do not make.
    module.Class<Mesh>("Mesh")
        .Constructor([] { return std::make_shared<Mesh>(); })
        .Property(
            "name", [](const Mesh& m) { return m.Name(); },
            [](Mesh& m, std::string n) { m.SetName(std::move(n)); })
        .Property("vertexCount", [](const Mesh& m) { return m.VertexCount(); })
        .Property(
            "vertices", [](const Mesh& m) { return m.Vertices(); },
            [](Mesh& m, std::vector<glm::vec3> v) { m.SetVertices(std::move(v)); })
        .Property(
            "triangles", [](const Mesh& m) { return m.Triangles(); },
            [](Mesh& m, std::vector<int> t) { m.SetTriangles(std::move(t)); })
        .Property("subMeshCount", [](const Mesh& m) { return m.SubMeshCount(); })
        .Property("blendShapeCount", [](const Mesh& m) { return m.BlendShapeCount(); })
        .Method("GetBlendShapeIndex", &Mesh::GetBlendShapeIndex)
        .Method("GetBlendShapeName", [](const Mesh& m, int i) { return m.GetBlendShapeName(i); })
        .Method("RecalculateBounds", &Mesh::RecalculateBounds)
        .Method("MarkDynamic", &Mesh::MarkDynamic)
        .Method("GetInstanceID", [](const Mesh& m) { return m.GetInstanceID(); });

    // The mesh getter takes the filter as non-const because GetMesh needs it so: merely reading
    // mesh may change the filter. The sharedMesh getter takes it as const and cannot. Keep that
    // difference when editing, and use sharedMesh in scripts that just want to look.
    module.Class<MeshFilter, Component>("MeshFilter")
        .Property(
            "mesh", [](MeshFilter& f) { return f.GetMesh(); },
            [](MeshFilter& f, std::shared_ptr<Mesh> m) { f.SetMesh(std::move(m)); })
        .Property(
            "sharedMesh", [](const MeshFilter& f) { return f.SharedMesh(); },
            [](MeshFilter& f, std::shared_ptr<Mesh> m) { f.SetSharedMesh(std::move(m)); });
}

void BindRenderers(luab::Module& module) {
    using R = Renderer;
    using Materials = std::vector<std::shared_ptr<Material>>;
    // As with MeshFilter, reading material or materials goes through non-const calls, while the
    // shared forms read through a const reference. The plural properties exchange whole lists, so
    // replacing one material means reading the list, changing it and assigning it back. The
    // sorting and lightmap members are bound as plain fields, so assigning them runs no setter.
    module.Class<Renderer, Component>("Renderer")
        .Property(
            "material", [](R& r) { return r.GetMaterial(); },
            [](R& r, std::shared_ptr<Material> m) { r.SetMaterial(std::move(m)); })
        .Property(
            "sharedMaterial", [](const R& r) { return r.SharedMaterial(); },
            [](R& r, std::shared_ptr<Material> m) { r.SetSharedMaterial(std::move(m)); })
        .Property(
            "materials", [](R& r) { return r.GetMaterials(); },
            [](R& r, Materials m) { r.SetMaterials(std::move(m)); })
        .Property(
            "sharedMaterials", [](const R& r) { return r.SharedMaterials(); },
            [](R& r, Materials m) { r.SetSharedMaterials(std::move(m)); })
        .Property("sortingLayerName", &R::sortingLayerName)
        .Property("sortingOrder", &R::sortingOrder)
        .Property("lightmapScaleOffset", &R::lightmapScaleOffset);
    // Adds no members of its own. The registration gives scripts the type name and ties it to
    // Renderer, which is registered just above and supplies the properties.
    module.Class<MeshRenderer, Renderer>("MeshRenderer");
    using S = SkinnedMeshRenderer;
    // Has a sharedMesh property of its own beside the materials it gets from Renderer, and unlike
    // MeshFilter offers no separate mesh property. Blend shape weights are methods rather than a
    // property because they need an argument to say which shape is meant.
    module.Class<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer")
        .Property(
            "sharedMesh", [](const S& s) { return s.SharedMesh(); },
            [](S& s, std::shared_ptr<Mesh> m) { s.SetSharedMesh(std::move(m)); })
        .Property("updateWhenOffscreen", &S::updateWhenOffscreen)
        .Method("GetBlendShapeWeight", &S::GetBlendShapeWeight)
        .Method("SetBlendShapeWeight", &S::SetBlendShapeWeight);
}

void BindLights(luab::Module& module) {
    // Scripts can name just the values listed here. An enumerator added to the C++ type stays
    // without a script name until it gets a line of its own, and the same holds for the other
    // enums below.
    module.Enum<LightType>("LightType")
        .Value("Spot", LightType::Spot)
        .Value("Directional", LightType::Directional)
        .Value("Point", LightType::Point);
    // The colour is the one member that needs lambdas, because the field is a glm::vec4. The
    // others are bound straight to their fields, so an assignment is stored as it comes, without a
    // range check in between.
    module.Class<Light, Component>("Light")
        .Property("type", &Light::type)
        .Property(
            "color", [](const Light& l) { return ToColor(l.color); },
            [](Light& l, luab::Color c) { l.color = FromColor(c); })
        .Property("intensity", &Light::intensity)
        .Property("range", &Light::range);
    // These settings belong to no object, so they are static properties on a class without
    // instances. Each one is a pair of functions, which means that assigning from a script runs
    // the C++ setter and whatever checks it makes, unlike the plain fields of Light.
    module.StaticClass("RenderSettings")
        .StaticProperty("ambientIntensity", &RenderSettings::AmbientIntensity,
                        &RenderSettings::SetAmbientIntensity)
        .StaticProperty("reflectionBounces", &RenderSettings::ReflectionBounces,
                        &RenderSettings::SetReflectionBounces)
        .StaticProperty("reflectionIntensity", &RenderSettings::ReflectionIntensity,
                        &RenderSettings::SetReflectionIntensity)
        .StaticProperty("defaultReflectionResolution", &RenderSettings::DefaultReflectionResolution,
                        &RenderSettings::SetDefaultReflectionResolution)
        .StaticProperty("skybox", &RenderSettings::Skybox, &RenderSettings::SetSkybox)
        .StaticProperty("sun", &RenderSettings::Sun, &RenderSettings::SetSun);
}

void BindCameras(luab::Module& module) {
    // Registered ahead of the Camera class, whose clearFlags property has this type.
    module.Enum<CameraClearFlags>("CameraClearFlags")
        .Value("Skybox", CameraClearFlags::Skybox)
        .Value("SolidColor", CameraClearFlags::SolidColor)
        .Value("Depth", CameraClearFlags::Depth)
        .Value("Nothing", CameraClearFlags::Nothing);
    using C = Camera;
    // The camera lists are asked for anew at each read, and allCamerasCount builds the whole list
    // just to count it, so a script loop should read it once. Reading aspect calls Aspect(), while
    // writing stores the raw field; ResetAspect stores 0 there, which is why the field itself is
    // not what scripts read. The pixel sizes have no setter; they are also what a command buffer
    // uses for a temporary recorded with size -1. The depth property sets the order in which a
    // frame renders its cameras, lowest first.
    module.Class<Camera, Component>("Camera")
        .StaticProperty("main", [] { return Camera::Main(); })
        .StaticProperty("allCameras", [] { return Camera::AllCameras(); })
        .StaticProperty("allCamerasCount", [] { return static_cast<int>(Camera::AllCameras().size()); })
        .Property("clearFlags", &C::clearFlags)
        .Property(
            "backgroundColor", [](const C& c) { return ToColor(c.backgroundColor); },
            [](C& c, luab::Color color) { c.backgroundColor = FromColor(color); })
        .Property("depth", &C::depth)
        .Property("orthographic", &C::orthographic)
        .Property("orthographicSize", &C::orthographicSize)
        .Property("fieldOfView", &C::fieldOfView)
        .Property("nearClipPlane", &C::nearClipPlane)
        .Property("farClipPlane", &C::farClipPlane)
        .Property("cullingMask", &C::cullingMask)
        .Property("allowHDR", &C::allowHDR)
        .Property("allowMSAA", &C::allowMSAA)
        .Property("useOcclusionCulling", &C::useOcclusionCulling)
        .Property("allowDynamicResolution", &C::allowDynamicResolution)
        .Property(
            "aspect", [](const C& c) { return c.Aspect(); }, [](C& c, float a) { c.aspect = a; })
        .Method("ResetAspect", [](C& c) { c.aspect = 0; })
        .Property("rect", &C::rect)
        .Property("pixelRect", [](const C& c) { return c.PixelRect(); })
        .Property("pixelWidth", [](const C& c) { return c.PixelWidth(); })
        .Property("pixelHeight", [](const C& c) { return c.PixelHeight(); })
        .Method("ResetWorldToCameraMatrix", &C::ResetWorldToCameraMatrix)
        .Method("ResetProjectionMatrix", &C::ResetProjectionMatrix)
        .Method("WorldToScreenPoint", &C::WorldToScreenPoint)
        .Method("WorldToViewportPoint", &C::WorldToViewportPoint)
        .Method("ScreenToWorldPoint", &C::ScreenToWorldPoint)
        .Method("ViewportToWorldPoint", &C::ViewportToWorldPoint)
        .Method("ScreenToViewportPoint", &C::ScreenToViewportPoint)
        .Method("ViewportToScreenPoint", &C::ViewportToScreenPoint)
        .Method("CopyFrom",
                [](C& c, std::shared_ptr<C> other) {
                    // CopyFrom is given the object itself, so a null camera has to be caught here;
                    // it leaves this camera unchanged.
                    if (other) c.CopyFrom(*other);
                })
        .Property(
            "targetTexture", [](const C& c) { return c.targetTexture; },
            [](C& c, std::shared_ptr<RenderTexture> t) { c.targetTexture = std::move(t); })
        .Method("Render", &C::Render)
        .Method("RenderWithShader",
                [](C& c, std::shared_ptr<Shader> shader, const std::string& tag) {
                    // The shader handle is passed on as it comes, null included, so what a null
                    // shader means is decided by the camera and not by the binding.
                    c.RenderWithShader(std::move(shader), tag);
                })
        .Method("SetTargetBuffers",
                [](C& c, std::shared_ptr<RenderTexture> color, std::shared_ptr<RenderTexture> depth) {
                    // Colour comes first and depth second. Both have the same type, so swapping
                    // them would still compile.
                    c.SetTargetBuffers(std::move(color), std::move(depth));
                });
}

void BindLayersQualityAndScreen(luab::Module& module) {
    // Each call asks for the current host instead of keeping a reference from registration time,
    // so the functions follow the host when another one becomes current. They need a current host
    // at the moment of the call.
    module.StaticClass("LayerMask")
        .StaticMethod("NameToLayer",
                      [](const std::string& name) { return Host::Current().LayerTable().NameToLayer(name); })
        .StaticMethod("LayerToName",
                      [](int layer) { return Host::Current().LayerTable().LayerToName(layer); })
        .StaticMethod("GetMask", [](std::vector<std::string> names) {
            // The names arrive as one list, not as separate arguments, so a script passes a table
            // even for a single layer.
            return Host::Current().LayerTable().GetMask(names);
        });
    using Q = QualitySettings;
    // The quality level is read and changed through methods, while the other settings are
    // properties backed by a getter and a setter. The names property has no setter, so scripts can
    // read the list of levels but cannot replace it.
    module.StaticClass("QualitySettings")
        .StaticProperty("names", &Q::Names)
        .StaticMethod("GetQualityLevel", &Q::GetQualityLevel)
        .StaticMethod("SetQualityLevel", &Q::SetQualityLevel)
        .StaticProperty("masterTextureLimit", &Q::MasterTextureLimit, &Q::SetMasterTextureLimit)
        .StaticProperty("graphicsTier", &Q::GraphicsTier, &Q::SetGraphicsTier)
        .StaticProperty("shadowDistance", &Q::ShadowDistance, &Q::SetShadowDistance)
        .StaticProperty("vSyncCount", &Q::VSyncCount, &Q::SetVSyncCount);
    // Registered before Screen, whose orientation property uses it.
    module.Enum<ScreenOrientation>("ScreenOrientation")
        .Value("Portrait", ScreenOrientation::Portrait)
        .Value("PortraitUpsideDown", ScreenOrientation::PortraitUpsideDown)
        .Value("LandscapeLeft", ScreenOrientation::LandscapeLeft)
        .Value("LandscapeRight", ScreenOrientation::LandscapeRight);
    // Width, height and fullScreen can only be read; a script that wants another size calls
    // SetResolution. Orientation is the one property here that can be assigned.
    module.StaticClass("Screen")
        .StaticProperty("width", &Screen::Width)
        .StaticProperty("height", &Screen::Height)
        .StaticProperty("fullScreen", &Screen::FullScreen)
        .StaticMethod("SetResolution", &Screen::SetResolution)
        .StaticProperty("orientation", &Screen::Orientation, &Screen::SetOrientation);
}

void BindTextureEnums(luab::Module& module) {
    // These two formats are the ones a script can ask for by name when it creates a Texture2D;
    // RGBA32 is also the default there.
    module.Enum<TextureFormat>("TextureFormat")
        .Value("RGB24", TextureFormat::RGB24)
        .Value("RGBA32", TextureFormat::RGBA32);
    // One enum serves both Texture2D and RenderTexture, so a name added here becomes usable on
    // either. The wrap modes below are shared in the same way.
    module.Enum<FilterMode>("FilterMode")
        .Value("Point", FilterMode::Point)
        .Value("Bilinear", FilterMode::Bilinear);
    module.Enum<TextureWrapMode>("TextureWrapMode")
        .Value("Repeat", TextureWrapMode::Repeat)
        .Value("Clamp", TextureWrapMode::Clamp);
    // Used by the RenderTexture constructor, GetTemporary and
    // SystemInfo.SupportsRenderTextureFormat. Default is a value of its own in scripts and is what
    // the first two fall back on when no format is given.
    module.Enum<RenderTextureFormat>("RenderTextureFormat")
        .Value("ARGB32", RenderTextureFormat::ARGB32)
        .Value("ARGBHalf", RenderTextureFormat::ARGBHalf)
        .Value("Default", RenderTextureFormat::Default)
        .Value("DefaultHDR", RenderTextureFormat::DefaultHDR)
        .Value("RHalf", RenderTextureFormat::RHalf);
    module.Enum<RenderTextureReadWrite>("RenderTextureReadWrite")
        .Value("Default", RenderTextureReadWrite::Default)
        .Value("Linear", RenderTextureReadWrite::Linear);
}

// Binds pictures together with their encoders and pixel access. Encoded data handed to LoadImage
// arrives as a byte list and is copied into a std::string by its iterator range, which keeps zero
// bytes instead of ending at the first one. The JPG quality is optional and defaults to 75.
void BindPictures(luab::Module& module) {
    using T = Texture;
    using Bytes = std::vector<uint8_t>;
    // Scripts know the C++ class Texture as Texture2D. The defaults fill the last parameters, so
    // width and height are required, and Texture2D(64, 32) means RGBA32 with a mip chain. Apply
    // likewise updates the mipmaps unless told otherwise.
    module.Class<Texture>("Texture2D")
        .Constructor([](int w, int h, TextureFormat format,
                        bool mipChain) { return std::make_shared<Texture>(w, h, format, mipChain); },
                     luab::WithDefaults(TextureFormat::RGBA32, true))
        .Property(
            "name", [](const T& t) { return t.Name(); }, [](T& t, std::string n) { t.SetName(std::move(n)); })
        .Property("width", [](const T& t) { return t.Width(); })
        .Property("height", [](const T& t) { return t.Height(); })
        .Property("format", [](const T& t) { return t.Format(); })
        .Property("mipmapCount", [](const T& t) { return t.MipmapCount(); })
        .Property("filterMode", &T::filterMode)
        .Property("wrapMode", &T::wrapMode)
        .Method("GetPixel", [](const T& t, int x, int y) { return ToColor(t.GetPixel(x, y)); })
        .Method("SetPixel", [](T& t, int x, int y, luab::Color c) { t.SetPixel(x, y, FromColor(c)); })
        .Method("GetPixels",
                [](const T& t) {
                    // The element types differ, so the list is converted one colour at a time into
                    // a new one. Editing that list does not touch the picture until it is passed
                    // to SetPixels.
                    std::vector<luab::Color> colors;
                    for (const auto& c : t.GetPixels()) colors.push_back(ToColor(c));
                    return colors;
                })
        .Method("SetPixels",
                [](T& t, const std::vector<luab::Color>& colors) {
                    // The whole list is converted first and handed over in one call. Its length is
                    // not compared with the picture's size here; that is left to
                    // Texture::SetPixels.
                    std::vector<glm::vec4> values;
                    for (const auto& c : colors) values.push_back(FromColor(c));
                    t.SetPixels(values);
                })
        .Method("GetPixelBilinear",
                [](const T& t, float u, float v) { return ToColor(t.GetPixelBilinear(u, v)); })
        .Method("GetRawTextureData", [](const T& t) { return t.Pixels(); })
        .Method(
            "Apply", [](T& t, bool updateMipmaps) { t.Apply(updateMipmaps); }, luab::WithDefaults(true))
        .Method("ReadPixels",
                [](T& t, float x, float y, float w, float h, int destX, int destY) {
                    // The rectangle comes as four numbers and is put together here. The pixels are
                    // read from RenderTexture.active, so a script has to set that first or the
                    // call throws. To read a whole 256 x 128 target, pass 0, 0, 256, 128, 0, 0
                    // with a picture at least that large.
                    Graphics::ReadPixels(t, Rect{x, y, w, h}, destX, destY);
                })
        .Method("LoadImage",
                [](T& t, const Bytes& bytes) { return t.LoadImage(std::string(bytes.begin(), bytes.end())); })
        .Method("EncodeToPNG", [](const T& t) { return ImageEncoder::EncodeToPNG(t); })
        .Method(
            "EncodeToJPG", [](const T& t, int quality) { return ImageEncoder::EncodeToJPG(t, quality); },
            luab::WithDefaults(75))
        .Method("EncodeToTGA", [](const T& t) { return ImageEncoder::EncodeToTGA(t); })
        .Method("EncodeToEXR", [](const T& t) { return ImageEncoder::EncodeToEXR(t); })
        .Method("Destroy", [](T& t) { t.Destroy(); })
        .Method("GetInstanceID", [](const T& t) { return t.GetInstanceID(); });
}

void BindRenderTextures(luab::Module& module) {
    using RT = RenderTexture;
    using RTPtr = std::shared_ptr<RenderTexture>;
    // Width and height are set through SetSize, each keeping the other dimension. Changing both
    // therefore resizes twice: going from 256 x 256 to 512 x 128 passes through 512 x 256. The
    // constructor needs width, height and depth, while format and readWrite may be left out.
    // Assigning a null texture to active leaves no active target, after which ReadPixels throws
    // and GL.Clear does nothing.
    module.Class<RenderTexture>("RenderTexture")
        .Constructor(
            [](int w, int h, int depth, RenderTextureFormat format, RenderTextureReadWrite readWrite) {
                // This texture belongs to whoever holds the handle. It does not come from the
                // pool, unlike one from GetTemporary.
                return std::make_shared<RT>(w, h, depth, format, readWrite);
            },
            luab::WithDefaults(RenderTextureFormat::Default, RenderTextureReadWrite::Default))
        .StaticMethod(
            "GetTemporary",
            [](int w, int h, int depth, RenderTextureFormat format, RenderTextureReadWrite readWrite) {
                // Takes from the same pool that command buffers use for their temporaries. Each
                // texture taken here should go back through ReleaseTemporary once the script is
                // done with it, and not be used afterwards, since the pool may hand it out again.
                // Depth is optional here and defaults to 0.
                return RenderTexturePool::Instance().Take(w, h, depth, format, readWrite);
            },
            luab::WithDefaults(0, RenderTextureFormat::Default, RenderTextureReadWrite::Default))
        .StaticMethod("ReleaseTemporary", [](RTPtr t) { RenderTexturePool::Instance().GiveBack(t); })
        .StaticProperty("active", &RT::Active, [](RTPtr t) { RT::SetActive(std::move(t)); })
        .Property(
            "name", [](const RT& t) { return t.Name(); },
            [](RT& t, std::string n) { t.SetName(std::move(n)); })
        .Property(
            "width", [](const RT& t) { return t.Width(); }, [](RT& t, int w) { t.SetSize(w, t.Height()); })
        .Property(
            "height", [](const RT& t) { return t.Height(); }, [](RT& t, int h) { t.SetSize(t.Width(), h); })
        .Property("depth", [](const RT& t) { return t.Depth(); })
        .Property("format", [](const RT& t) { return t.Format(); })
        .Property("readWrite", [](const RT& t) { return t.ReadWrite(); })
        .Property("filterMode", &RT::filterMode)
        .Property("wrapMode", &RT::wrapMode)
        .Method("Create", &RT::Create)
        .Method("Release", &RT::Release)
        .Method("IsCreated", &RT::IsCreated)
        .Method("Destroy", &RT::Destroy)
        .Method("GetInstanceID", [](const RT& t) { return t.GetInstanceID(); });

    using Mat = std::shared_ptr<Material>;
    // Blit is registered twice under one name, once for each kind of source, because the C++ side
    // has a separate overload for each. Both need the same defaults, so that leaving out the
    // material and pass means a plain copy whichever source is given.
    module.StaticClass("Graphics")
        .StaticMethod(
            "Blit", [](RTPtr src, RTPtr dst, Mat m, int pass) { Graphics::Blit(src, dst, m.get(), pass); },
            luab::WithDefaults(Mat(), -1))
        .StaticMethod(
            "Blit",
            [](std::shared_ptr<Texture> src, RTPtr dst, Mat m, int pass) {
                // Graphics::Blit takes a raw pointer. The shared pointer parameter keeps the
                // material alive until the call returns, and an empty one gives the null that
                // selects the plain copy.
                Graphics::Blit(src, dst, m.get(), pass);
            },
            luab::WithDefaults(Mat(), -1));
    // Works on the active render target, like ReadPixels. The depth value may be left out and is
    // then 1, the same default as in Graphics::ClearRenderTarget.
    module.StaticClass("GL").StaticMethod(
        "Clear",
        [](bool clearDepth, bool clearColor, luab::Color c, float depth) {
            Graphics::ClearRenderTarget(clearDepth, clearColor, FromColor(c), depth);
        },
        luab::WithDefaults(1.0f));
    // Lets a script ask whether a format is supported before it creates a render texture with it.
    module.StaticClass("SystemInfo").StaticMethod("SupportsRenderTextureFormat", &RT::SupportsFormat);
}

}  // namespace

// Adds all the graphics types to the given Lua state; a second state needs a call of its own.
void RegisterGraphicsBindings(luab::State& state) {
    luab::Module module(state, "host");
    BindShaderAndMaterial(module);
    BindMeshes(module);
    BindRenderers(module);
    BindLights(module);
    BindCameras(module);
    BindLayersQualityAndScreen(module);
    // The texture enums go in before the two groups that use them as property types and
    // constructor defaults, just as the other groups register an enum before its class. Classes
    // follow no such rule: the targetTexture property of Camera already refers to RenderTexture,
    // which is registered last.
    BindTextureEnums(module);
    BindPictures(module);
    BindRenderTextures(module);
}

}  // namespace host
