/*
 * Renders cameras one at a time: it sends the notices, gathers and sorts what the camera sees,
 * runs the attached command buffers, draws the picture and feeds it through the image hooks.
 * Render() guards against a camera re-entering itself and hands the work to a OneRender, which
 * lives for a single render and owns the pooled textures taken during it. The order of steps in
 * Run() matters, since pre-cull notices may still change the camera while later steps rely on its
 * state. What happened is collected as JSON and put into the render log at the end.
 */
#include "platform/graphics/CameraPass.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <typeinfo>
#include <utility>

#include "platform/graphics/Camera.h"
#include "platform/graphics/CameraNotices.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/QualitySettings.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/RasterScene.h"
#include "platform/graphics/RenderLog.h"
#include "platform/graphics/RenderTexturePool.h"
#include "platform/graphics/Renderer.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Host.h"

namespace host {

namespace {

// Queues above this draw back to front; at or below it front to back.
constexpr int kLastOpaqueQueue = 2500;
// For renderers without a material or shader; it lies in the range drawn front to back.
constexpr int kDefaultQueue = 2000;
// Depth precision asked of the pool for the image chain's textures.
constexpr int kCameraDepthBits = 24;

std::string TargetName(const std::shared_ptr<RenderTexture>& target) {
    return target ? target->Name() : std::string("screen");
}

// A notice that throws is logged and the render goes on, as the host does
// with its own notices.
template <class Call>
void Notify(Host& host, Call&& call) {
    // Catching here keeps one failing listener from cutting off those after it, and from leaving
    // the render half done.
    try {
        call();
    } catch (const std::exception& e) {
        host.Log(LogType::Exception, std::string("Exception in a camera notice: ") + e.what());
    } catch (...) {
        // Catches thrown values that do not derive from std::exception and so carry no text to
        // log.
        host.Log(LogType::Exception, "Exception in a camera notice: unknown exception");
    }
}

// Whether components of a type are a T, asked once per type: a dynamic cast
// compares type names and would run for every component of every render.
template <class T>
bool IsA(const Component& component) {
    // There is one list for each T, shared by all renders. It is searched by the address of the
    // type's type_info, which lives as long as the program, and grows only when a new component
    // type turns up.
    static std::vector<std::pair<const std::type_info*, bool>> known;
    const std::type_info* type = &typeid(component);
    for (const auto& [seen, is] : known)
        if (seen == type) return is;
    const bool is = dynamic_cast<const T*>(&component) != nullptr;
    known.emplace_back(type, is);
    return is;
}

// Asks for the interface only after IsA has said yes, so components that hear nothing cost no
// cast. The cast must be dynamic, as CameraNotices stands beside the component base rather than
// below it. The pointers are borrowed from the object's components.
std::vector<CameraNotices*> Listeners(const SceneObject& object) {
    std::vector<CameraNotices*> out;
    for (const auto& component : object.Components())
        if (IsA<CameraNotices>(*component) && component->IsActiveAndEnabled())
            out.push_back(dynamic_cast<CameraNotices*>(component.get()));
    return out;
}

using Drawn = RenderLogEntry::Drawn;

// What one render needs of the scene, gathered in one walk.
struct SceneView {
    std::vector<Drawn> drawn;
    // Holds the lights found on any layer; the camera's culling mask filters only renderers.
    std::vector<std::shared_ptr<Light>> lights;
};

// Adds the object's enabled renderers and lights, then goes on to its children. An inactive object
// ends the walk for its whole subtree. Testing ActiveSelf() is enough, because the walk only
// reaches an object through active parents.
void Gather(const SceneObject& object, unsigned mask, const glm::vec3& eye, SceneView& view) {
    if (!object.ActiveSelf() || object.IsDestroyed()) return;
    const int layer = object.Layer();
    // The range is tested before the shift, which would be undefined for a negative layer or one
    // of 32 and up.
    const bool inMask = layer >= 0 && layer <= 31 && (mask & (1u << layer));
    for (const auto& component : object.Components()) {
        if (component->IsDestroyed() || !component->Enabled()) continue;
        if (inMask && IsA<Renderer>(*component)) {
            auto renderer = std::static_pointer_cast<Renderer>(component);
            const auto material = renderer->SharedMaterial();
            const int queue = material && material->shader() ? material->RenderQueue() : kDefaultQueue;
            // Measured to the centre of the bounds, not to the nearest surface, so a large object
            // may sort behind a small one that it reaches in front of.
            const float distance = glm::distance(eye, renderer->WorldBounds().center);
            // Queue and distance are worked out before this line because the renderer pointer is
            // moved away here.
            view.drawn.push_back({std::move(renderer), queue, distance});
        } else if (IsA<Light>(*component)) {
            view.lights.push_back(std::static_pointer_cast<Light>(component));
        }
    }
    for (const auto& child : object.transform().Children()) Gather(*child, mask, eye, view);
}

// `eye` is passed in rather than read from the transform, so that a view matrix set by hand also
// decides the distances.
SceneView Cull(const Host& host, const Camera& camera, const glm::vec3& eye) {
    SceneView view;
    for (const auto& root : host.RootObjects())
        if (root->ActiveInHierarchy()) Gather(*root, static_cast<unsigned>(camera.cullingMask), eye, view);
    // Compares queue first, then sorting order, then distance. Two renderers 3 and 8 units away
    // are drawn 3, 8 in queue 2000 but 8, 3 in queue 3000, so that farther ones are already there
    // when nearer ones blend over them. Full ties keep the order of the scene walk.
    std::stable_sort(view.drawn.begin(), view.drawn.end(), [](const Drawn& a, const Drawn& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.renderer->sortingOrder != b.renderer->sortingOrder)
            return a.renderer->sortingOrder < b.renderer->sortingOrder;
        return a.queue <= kLastOpaqueQueue ? a.distance < b.distance : a.distance > b.distance;
    });
    return view;
}

// Runs the buffers in order and returns one record for each, made from a copy of `base`. Textures
// the buffers leave taken are collected in `temporaries` for the caller to give back.
nlohmann::json RunBuffers(Host& host, const Camera& camera,
                          const std::vector<std::shared_ptr<CommandBuffer>>& buffers,
                          std::vector<CommandBuffer::Temporary>& temporaries, nlohmann::json base) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& buffer : buffers) {
        nlohmann::json ran = base;
        ran["name"] = buffer->Name();
        // A buffer that throws is logged and still gets its record, only without "commands"; the
        // buffers after it run as usual.
        Notify(host, [&] { ran["commands"] = buffer->Execute(&camera, temporaries); });
        out.push_back(std::move(ran));
    }
    return out;
}

// The work of one render, from the first notice to the log entry. It refers to the host and camera
// without owning them, so both must outlive it.
class OneRender {
public:
    OneRender(Host& host, Camera& camera, std::shared_ptr<Shader> replacement, std::string tag)
        : m_host(host), m_camera(camera), m_replacement(std::move(replacement)), m_tag(std::move(tag)) {}
    // Not copyable, since a copy would hold the same pooled textures and its destructor would hand
    // them back while the other still uses them.
    OneRender(const OneRender&) = delete;
    OneRender& operator=(const OneRender&) = delete;
    // Whatever the render took goes back, also when a step of it threw.
    ~OneRender() {
        // After a complete Run() the list is empty and this does nothing; it counts when an
        // exception left Run() early.
        for (auto& t : m_temporaries) GiveBack(t.texture);
    }

    void Run() {
        auto& log = RenderLog::Current();
        // The entry goes in first so that blits made by the notices and
        // hooks of this render follow it.
        const size_t index = log.Entries().size();
        // Added empty and filled in at the end. Only its index is kept, because entries added by
        // blits in between may move the stored ones.
        RenderLogEntry entry;
        entry.kind = RenderLogEntry::Kind::Render;
        log.Add(std::move(entry));
        nlohmann::json record;

        // The listeners are chosen once, before any notice. A component enabled by a pre-cull
        // notice therefore joins in from the next render on.
        auto own = Listeners(*m_camera.Object());
        for (auto* listener : own) Notify(m_host, [&] { listener->OnPreCull(m_camera); });
        // The state is what the renderers are drawn with: after pre-cull.
        record = State();
        // The last column of the camera-to-world matrix is the eye position. It is read after
        // pre-cull, so a notice that moves the camera or sets its view matrix affects this very
        // render.
        const glm::mat4 toWorld = glm::inverse(m_camera.WorldToCameraMatrix());
        auto view = Cull(m_host, m_camera, glm::vec3(toWorld[3]));
        // Goes through the sorted list, so objects are told in drawing order, and only those that
        // passed the mask.
        for (const auto& c : view.drawn)
            for (auto* listener : Listeners(*c.renderer->Object()))
                Notify(m_host, [&] { listener->OnWillRenderObject(m_camera); });
        for (auto* listener : own) Notify(m_host, [&] { listener->OnPreRender(m_camera); });

        nlohmann::json lightBuffers = nlohmann::json::array();
        // Both events are run for each light before the next light's turn, and each record names
        // the light's path so that the flat list can be told apart.
        for (const auto& light : view.lights) {
            for (const auto event : {LightEvent::AfterShadowMap, LightEvent::AfterScreenspaceMask}) {
                nlohmann::json base = {{"light", light->Object()->Path()},
                                       {"event", static_cast<int>(event)}};
                for (auto& ran :
                     RunBuffers(m_host, m_camera, light->GetCommandBuffers(event), m_temporaries, base))
                    lightBuffers.push_back(std::move(ran));
            }
        }
        record["lightCommandBuffers"] = std::move(lightBuffers);
        record["commandBuffers"] =
            RunBuffers(m_host, m_camera, m_camera.GetCommandBuffers(CameraEvent::AfterForwardOpaque),
                       m_temporaries, {{"event", static_cast<int>(CameraEvent::AfterForwardOpaque)}});
        // Comes after the pre-render notices, so changes they make to the scene or target still
        // reach the picture.
        record["imageChain"] = ImageChain(own, view.drawn);

        // Sent before the textures go back, so a listener can still read those of the image chain.
        for (auto* listener : own) Notify(m_host, [&] { listener->OnPostRender(m_camera); });
        for (auto& t : m_temporaries) GiveBack(t.texture);
        // Leaves nothing for the destructor to give back a second time.
        m_temporaries.clear();
        // A notice may have emptied the log.
        if (index >= log.Entries().size()) return;
        // Looked up by index only now, when no further notice or hook of this render can add to
        // the log.
        auto& done = log.Entries()[index];
        done.render = std::move(record);
        done.drawn = std::move(view.drawn);
    }

private:
    // Describes the camera as it stands after pre-cull, with global render settings beside it.
    // Changes made by later notices are not in the record.
    nlohmann::json State() const {
        nlohmann::json state = m_camera.Describe();
        state["target"] = TargetName(m_camera.targetTexture);
        state["depthTarget"] = TargetName(m_camera.DepthTarget());
        // Copies a value that Describe() has just written, so it has to follow that call.
        state["viewport"] = state["pixelRect"];
        state["shadowDistance"] = QualitySettings::ShadowDistance();
        state["invertCulling"] = Graphics::InvertCulling();
        state["globalMaximumLOD"] = Shader::GlobalMaximumLOD();
        state["replacementShader"] = m_replacement ? m_replacement->Name() : std::string();
        state["replacementTag"] = m_tag;
        return state;
    }

    // Each hook's destination is the next one's source; the last writes the
    // camera's target. Without a hook (and not forced) nothing is taken.
    // The camera's picture goes into the chain's source when there is a
    // chain, else into its target; the screen gets pixels only when the
    // host asks for them, since nothing else reads it.
    nlohmann::json ImageChain(const std::vector<CameraNotices*>& own, const std::vector<Drawn>& drawn) {
        nlohmann::json chain = nlohmann::json::array();
        // Asking each listener first means a camera whose listeners only want notices takes no
        // textures from the pool.
        std::vector<CameraNotices*> hooks;
        for (auto* listener : own)
            if (listener->HasImageHook()) hooks.push_back(listener);
        const auto& target = m_camera.targetTexture;
        if (hooks.empty() && !m_camera.forceIntoRenderTexture) {
            if (target && target->IsDestroyed())
                m_host.Log(LogType::Error, "Failed to draw the camera '" + m_camera.Object()->Name() +
                                               "': its target texture is destroyed.");
            else if (target)
                Draw(*target, ViewportIn(target->Width(), target->Height()), m_camera.DepthTarget().get(),
                     drawn);
            else if (Raster::ScreenPixels()) {
                const auto screen = Raster::Screen();
                // The screen picture is used only in this branch, so no depth target is passed
                // along with it.
                Draw(*screen, ViewportIn(screen->Width(), screen->Height()), nullptr, drawn);
            }
            return chain;
        }
        // A screen camera's textures have the size of its view rectangle, and at least 1 by 1, as
        // the rectangle may be empty. With a target texture its full size is used.
        const int width = target ? target->Width() : std::max(1, m_camera.PixelWidth());
        const int height = target ? target->Height() : std::max(1, m_camera.PixelHeight());
        auto source = Take(width, height);
        // The source was sized for this picture, so it is drawn from corner to corner instead of
        // through ViewportIn().
        Draw(*source, {0, 0, width, height}, nullptr, drawn);
        // Reached with forceIntoRenderTexture and no hook: the picture takes the detour through
        // the texture and is copied to the target, where null means the screen. The returned chain
        // stays empty.
        if (hooks.empty()) {
            Graphics::Blit(source, target);
            return chain;
        }
        for (size_t i = 0; i < hooks.size(); ++i) {
            // With two hooks, the first reads the camera's picture and writes a new texture; the
            // second reads that texture and writes the target. So n hooks take n textures in all,
            // the source included.
            auto destination = i + 1 == hooks.size() ? target : Take(width, height);
            // Recorded before the hook runs, so a hook that throws still appears. The next one
            // then reads whatever its destination holds.
            chain.push_back({{"source", TargetName(source)}, {"destination", TargetName(destination)}});
            Notify(m_host, [&] { hooks[i]->OnRenderImage(m_camera, source, destination); });
            source = destination;
        }
        return chain;
    }

    void Draw(RenderTexture& target, const glm::ivec4& viewport, RenderTexture* depthTarget,
              const std::vector<Drawn>& drawn) {
        // The raw shader pointer is null when nothing is replaced; m_replacement keeps the shader
        // alive during the call.
        RasterScene::Render(m_camera, target, viewport, depthTarget, drawn, m_replacement.get());
    }

    // The camera's view rectangle in pixels of a target of that size.
    glm::ivec4 ViewportIn(int width, int height) const {
        // Clamps like Camera::PixelRect(), but measures against the given size and returns whole
        // pixels.
        const glm::vec4& r = m_camera.rect;
        const float x0 = std::clamp(r.x, 0.0f, 1.0f), x1 = std::clamp(r.x + r.z, 0.0f, 1.0f);
        const float y0 = std::clamp(r.y, 0.0f, 1.0f), y1 = std::clamp(r.y + r.w, 0.0f, 1.0f);
        const auto px = [](float f, int size) {
            return static_cast<int>(std::lround(f * static_cast<float>(size)));
        };
        // Rounds the edges and takes the size as their difference, so neighbouring views share an
        // edge. On a width of 5, halves meet at 2.5, rounded to 3: one covers 0 to 3, the other 3
        // to 5, with no gap or overlap.
        const int left = px(x0, width), bottom = px(y0, height);
        return {left, bottom, std::max(0, px(x1, width) - left), std::max(0, px(y1, height) - bottom)};
    }

    std::shared_ptr<RenderTexture> Take(int width, int height) {
        auto texture = RenderTexturePool::Instance().Take(width, height, kCameraDepthBits);
        // Noted at once, so the texture goes back even if a later step throws.
        m_temporaries.push_back({0, texture});
        return texture;
    }

    static void GiveBack(const std::shared_ptr<RenderTexture>& texture) {
        // A hook may have given one back itself already.
        if (RenderTexturePool::Instance().IsTaken(*texture)) RenderTexturePool::Instance().GiveBack(texture);
    }

    Host& m_host;
    Camera& m_camera;
    std::shared_ptr<Shader> m_replacement;
    std::string m_tag;
    // Filled by both the command buffers and Take(), and emptied at the end of Run() or by the
    // destructor.
    std::vector<CommandBuffer::Temporary> m_temporaries;
};

}  // namespace

void CameraPass::RunFrame() {
    // The list is taken once, before the first render. A camera disabled by an earlier one's
    // notice is still rendered in this frame; a destroyed one is turned away by Render().
    for (const auto& camera : Camera::AllCameras()) camera->Render();
}

void CameraPass::Render(Camera& camera, std::shared_ptr<Shader> replacement, const std::string& tag) {
    Host* host = Host::CurrentOrNull();
    // Without a host, or with a camera that has lost its object or is destroyed, nothing is
    // rendered or logged.
    if (!host || !camera.Object() || camera.IsDestroyed()) return;
    // The flag belongs to the camera, so a notice may render a different camera; only a loop back
    // to one still at work is refused.
    if (camera.m_rendering) {
        host->Log(LogType::Error, "Failed to render the camera '" + camera.Object()->Name() +
                                      "': it is rendering already, and a camera cannot render itself "
                                      "from inside its own render.");
        return;
    }
    camera.m_rendering = true;
    // A notice may drop the last other reference to the camera; this one keeps it alive until the
    // flag has been cleared.
    auto keep = std::static_pointer_cast<Camera>(camera.shared_from_this());
    try {
        // The temporary ends with this statement, so its textures are back in the pool before the
        // flag is cleared.
        OneRender(*host, camera, std::move(replacement), tag).Run();
    } catch (...) {
        // Without this, a render that threw would leave the camera marked as busy and each later
        // render would be refused.
        camera.m_rendering = false;
        throw;
    }
    camera.m_rendering = false;
}

}  // namespace host
