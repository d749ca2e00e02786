/*
 * Draws a camera's renderers into a target's pixels. Render clears what the camera asks for, then
 * takes the drawn list in the order given: VertexStage leaves a renderer's clip-space vertices in
 * the shared scratch, and for each submesh Triangles supplies indices and a Shade colours the
 * fragments that TriangleRaster::Draw produces. The shader's name alone picks blending, culling,
 * depth writing and clipping. Since one static scratch serves every draw, a renderer's submeshes
 * must be drawn before the next VertexStage call overwrites it.
 */
#include "platform/graphics/RasterScene.h"

#include <optional>
#include <string>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RasterSource.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/graphics/TriangleRaster.h"
#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"

namespace host {

namespace {

constexpr int kLastOpaqueQueue = 2500;
constexpr int kMaxClipLevels = 3;

// The number of clip rectangles of a UI shader name, -1 for any other.
int ClipLevels(const std::string& name) {
    static const std::string ui = Shader::FallbackName;
    if (name.compare(0, ui.size(), ui) != 0) return -1;
    if (name.size() == ui.size()) return 0;
    // The suffix is exactly one space and one digit from 1 to 3: " 2" gives 2, while " 4" or " 12"
    // falls through to -1 and is drawn as an ordinary shader.
    if (name.size() == ui.size() + 2 && name[ui.size()] == ' ' && name.back() >= '1' &&
        name.back() <= '0' + kMaxClipLevels)
        return name.back() - '0';
    return -1;
}

// Reused from draw to draw so that a frame of many small draws does not
// allocate for each.
struct Scratch {
    // Mesh-local positions for a plain mesh, world positions once Skin has run.
    std::vector<glm::vec3> positions;
    std::vector<RasterVertex> vertices;
    std::vector<int> indices;
    std::vector<glm::mat4> bones;
};

// One instance for the whole process, so two renders must not run at the same time.
Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// Texture x vertex colour x tint, kept only inside the clip rectangles.
struct Shade {
    // Borrowed, and must be set before drawing: the call operator doesn't check it for null.
    const RasterSource* texture = nullptr;
    // Scale in xy, offset in zw.
    glm::vec4 st{1, 1, 0, 0};
    glm::vec4 tint{1.0f};
    int clips = 0;
    glm::vec4 ranges[kMaxClipLevels];

    bool operator()(const RasterFragment& f, glm::vec4& out) const {
        for (int i = 0; i < clips; ++i) {
            const glm::vec2 c =
                f.local * glm::vec2(ranges[i].z, ranges[i].w) + glm::vec2(ranges[i].x, ranges[i].y);
            // Written as a negated "inside" test so that a NaN coordinate is rejected too. With
            // centre 100 and half size 50 the range holds offset -2 and scale 0.02: position 120
            // gives 0.4 and stays, 160 gives 1.2 and is dropped.
            if (!(std::fabs(c.x) <= 1.0f && std::fabs(c.y) <= 1.0f)) return false;
        }
        out = texture->Sample(f.uv * glm::vec2(st.x, st.y) + glm::vec2(st.z, st.w)) * f.color * tint;
        return true;
    }
};

// A shape's deltas at `weight` (0 to 100 per frame weight), between the
// two frames around it.
void AddBlendShape(const BlendShape& shape, float weight, std::vector<glm::vec3>& positions) {
    if (shape.frames.empty() || weight == 0.0f) return;
    const auto add = [&](const BlendShapeFrame& frame, float amount) {
        // A frame whose delta count differs from the vertex count is skipped whole, which keeps
        // the indexing below in bounds.
        if (amount == 0.0f || frame.deltaVertices.size() != positions.size()) return;
        for (size_t i = 0; i < positions.size(); ++i) positions[i] += frame.deltaVertices[i] * amount;
    };
    const auto& frames = shape.frames;
    // Below the first frame the shape grows from the undeformed mesh: weight 25 of a frame at 50
    // adds half its deltas. A single frame also extrapolates, so weight 150 of a frame at 100 adds
    // 1.5 times.
    if (frames.size() == 1 || weight <= frames.front().weight) {
        const float w = frames.front().weight;
        if (w != 0.0f) add(frames.front(), weight / w);
        return;
    }
    for (size_t k = 1; k < frames.size(); ++k) {
        // The last pair also takes weights beyond its end. With frames at 50 and 100, weight 75
        // mixes them half and half, and weight 120 gives t = 1.4, so the earlier frame counts
        // -0.4.
        if (weight <= frames[k].weight || k + 1 == frames.size()) {
            const float span = frames[k].weight - frames[k - 1].weight;
            // Two frames of equal weight would divide by zero; the later one is taken whole.
            const float t = span != 0.0f ? (weight - frames[k - 1].weight) / span : 1.0f;
            add(frames[k - 1], 1.0f - t);
            add(frames[k], t);
            return;
        }
    }
}

// World positions of a skinned mesh: blend shapes first, then up to four
// bones, each its current pose times its bind pose.
void Skin(const SkinnedMeshRenderer& renderer, const Mesh& mesh, Scratch& s) {
    // Works on a copy, since the deformation belongs to this renderer and not to the mesh.
    s.positions.assign(mesh.Vertices().begin(), mesh.Vertices().end());
    for (int i = 0; i < mesh.BlendShapeCount(); ++i)
        AddBlendShape(mesh.BlendShapes()[static_cast<size_t>(i)], renderer.GetBlendShapeWeight(i),
                      s.positions);
    const glm::mat4 own = renderer.transform().LocalToWorld();
    const auto bones = renderer.Bones();
    const auto& bindPoses = mesh.BindPoses();
    // Every bone starts as the renderer's own matrix, so vertices tied to a missing or destroyed
    // bone move rigidly with the renderer.
    s.bones.assign(bones.size(), own);
    for (size_t b = 0; b < bones.size(); ++b)
        if (bones[b] && !bones[b]->IsDestroyed())
            s.bones[b] = bones[b]->transform().LocalToWorld() *
                         (b < bindPoses.size() ? bindPoses[b] : glm::mat4(1.0f));
    const auto& weights = mesh.BoneWeights();
    // Without one weight record per vertex, or without bones, the whole mesh follows the
    // renderer's transform.
    const bool weighted = weights.size() == s.positions.size() && !bones.empty();
    for (size_t i = 0; i < s.positions.size(); ++i) {
        const glm::vec4 p(s.positions[i], 1.0f);
        if (!weighted) {
            s.positions[i] = glm::vec3(own * p);
            continue;
        }
        glm::vec4 sum(0.0f);
        float total = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float w = weights[i].weight[static_cast<size_t>(k)];
            if (w == 0.0f) continue;
            const int bone = weights[i].boneIndex[static_cast<size_t>(k)];
            const glm::mat4& m = bone >= 0 && static_cast<size_t>(bone) < s.bones.size()
                                     ? s.bones[static_cast<size_t>(bone)]
                                     : own;
            sum += (m * p) * w;
            total += w;
        }
        // Dividing by the total makes weights that don't add up to 1 harmless: 0.5 and 0.25 would
        // otherwise pull the vertex a quarter of the way to the world origin. A vertex with no
        // weight follows the renderer.
        s.positions[i] = total != 0.0f ? glm::vec3(sum) / total : glm::vec3(own * p);
    }
}

// The vertices of a renderer through the camera; false when it shows no mesh.
const Mesh* VertexStage(const Renderer& renderer, const glm::mat4& viewProjection, Scratch& s,
                        bool& mirrored) {
    const Mesh* mesh = nullptr;
    glm::mat4 model(1.0f);
    mirrored = false;
    if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer)) {
        mesh = skinned->SharedMesh().get();
        if (!mesh || mesh->IsDestroyed()) return nullptr;
        // The positions are now in world space, so `model` stays identity; setting it here would
        // apply the transform twice.
        Skin(*skinned, *mesh, s);
    } else if (dynamic_cast<const MeshRenderer*>(&renderer)) {
        auto filter = renderer.GetComponent<MeshFilter>();
        mesh = filter ? filter->SharedMesh().get() : nullptr;
        if (!mesh || mesh->IsDestroyed()) return nullptr;
        s.positions.assign(mesh->Vertices().begin(), mesh->Vertices().end());
        model = renderer.transform().LocalToWorld();
        // A negative determinant means the transform flips the winding of triangles: scale (-1, 1,
        // 1) does, (-1, -1, 1) does not.
        mirrored = glm::determinant(glm::mat3(model)) < 0.0f;
    } else {
        return nullptr;
    }
    const glm::mat4 toClip = viewProjection * model;
    const auto& uvs = mesh->GetUVs(0);
    const auto& colors = mesh->Colors();
    const auto& own = mesh->Vertices();
    const size_t count = s.positions.size();
    // An attribute counts only with one value per vertex; otherwise the coordinates are zero and
    // the colour white.
    const bool hasUv = uvs.size() == count, hasColor = colors.size() == count;
    s.vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        auto& v = s.vertices[i];
        v.clip = toClip * glm::vec4(s.positions[i], 1.0f);
        v.uv = hasUv ? uvs[i] : glm::vec2(0.0f);
        v.color = hasColor ? colors[i] : glm::vec4(1.0f);
        // Taken from the mesh's own vertices, before skinning or transform, because the clip
        // rectangles are given in that space.
        v.local = glm::vec2(own[i]);
    }
    return mesh;
}

// Returns either the mesh's own list or the scratch one, so the reference holds only until the
// next quad submesh is expanded.
const std::vector<int>& Triangles(const Mesh& mesh, int subMesh, Scratch& s) {
    const auto& indices = mesh.GetIndices(subMesh);
    if (mesh.GetTopology(subMesh) != MeshTopology::Quads) return indices;
    s.indices.clear();
    // Quad a b c d becomes triangles a b c and a c d, which keeps the winding. An incomplete last
    // quad is dropped: 10 indices give two quads, 12 output indices.
    for (size_t q = 0; q + 3 < indices.size(); q += 4)
        for (size_t k : {0u, 1u, 2u, 0u, 2u, 3u}) s.indices.push_back(indices[q + k]);
    return s.indices;
}

}  // namespace

void RasterScene::Render(const Camera& camera, RenderTexture& target, const glm::ivec4& viewport,
                         RenderTexture* depthTarget, const std::vector<RenderLogEntry::Drawn>& drawn,
                         const Shader* replacement) {
    ++Raster::Counts().rendersRasterised;
    // The sizes must match because the pipeline has one width and height for both colours and
    // depths.
    const bool separateDepth = depthTarget && depthTarget != &target && depthTarget->Depth() > 0 &&
                               depthTarget->Width() == target.Width() &&
                               depthTarget->Height() == target.Height();
    RenderTexture& depthOwner = separateDepth ? *depthTarget : target;

    // A skybox clear fills with the background colour like a solid one; no sky is drawn here.
    const bool color =
        camera.clearFlags == CameraClearFlags::SolidColor || camera.clearFlags == CameraClearFlags::Skybox;
    const bool depth = camera.clearFlags != CameraClearFlags::Nothing;
    if (color) Raster::Clear(target, viewport, false, true, camera.backgroundColor);
    if (depth) Raster::Clear(depthOwner, viewport, true, false, glm::vec4(0.0f));

    RasterPipeline pipeline;
    // Raw pointers into the targets' storage: nothing in the loop may release or resize either
    // target.
    pipeline.colors = target.Colors().data();
    pipeline.depths = depthOwner.Depth() > 0 ? depthOwner.Depths().data() : nullptr;
    pipeline.width = target.Width();
    pipeline.height = target.Height();
    pipeline.viewport = viewport;
    pipeline.quantize = !Raster::KeepsFloats(target);

    // Without a depth clear, earlier depths still stand, so testing is on from the first draw.
    bool depthWritten = !depth;
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
    const bool invert = Graphics::InvertCulling();
    auto& scratch = TheScratch();
    for (const auto& entry : drawn) {
        const Renderer& renderer = *entry.renderer;
        if (renderer.IsDestroyed() || !renderer.Enabled()) continue;
        bool mirrored = false;
        const Mesh* mesh = VertexStage(renderer, viewProjection, scratch, mirrored);
        if (!mesh) continue;
        const auto materials = renderer.SharedMaterials();
        // Submesh and material pair up by index; a submesh beyond the last material is not drawn,
        // and spare materials are ignored.
        for (int sub = 0; sub < mesh->SubMeshCount() && static_cast<size_t>(sub) < materials.size(); ++sub) {
            const Material* material = materials[static_cast<size_t>(sub)].get();
            if (!material || material->IsDestroyed() || !material->shader()) continue;
            // A replacement only changes the name that picks the drawing rules; queue, texture and
            // colour still come from the material.
            const std::string& name =
                replacement ? replacement->DeclaredName() : material->shader()->DeclaredName();
            const int clips = ClipLevels(name);
            // Queue 2000 is opaque and 3000 blended, but a UI name is blended whatever its queue.
            const bool opaque = clips < 0 && material->RenderQueue() <= kLastOpaqueQueue;
            pipeline.blend = opaque ? RasterBlend::Opaque : RasterBlend::Alpha;
            // Depth cleared this render and not written since passes every
            // test: the UI's draws skip reading it.
            pipeline.depthTest = depthWritten;
            pipeline.depthWrite = opaque;
            depthWritten = depthWritten || (opaque && pipeline.depths);
            // Inverted culling and a mirrored transform cancel out: with both set, back faces are
            // culled as usual.
            pipeline.cull =
                clips >= 0 ? RasterCull::Off : ((invert != mirrored) ? RasterCull::Front : RasterCull::Back);

            Shade shade;
            const auto picture = material->GetTexture("_MainTex");
            // Declared outside the branch because `shade` points into it until Draw returns.
            std::optional<RasterSource> source;
            if (picture) source.emplace(*picture);
            shade.texture = source ? &*source : &RasterSource::White();
            shade.st =
                glm::vec4(material->GetTextureScale("_MainTex"), material->GetTextureOffset("_MainTex"));
            shade.tint = material->HasProperty("_Color") ? material->Color() : glm::vec4(1.0f);
            // Turns the -1 of a non-UI shader into no clipping.
            shade.clips = clips > 0 ? clips : 0;
            for (int i = 0; i < shade.clips; ++i)
                shade.ranges[i] = material->GetVector("_ClipRange" + std::to_string(i));

            const auto& indices = Triangles(*mesh, sub, scratch);
            TriangleRaster::Draw(pipeline, scratch.vertices.data(), scratch.vertices.size(), indices.data(),
                                 indices.size(), shade);
        }
    }
}

}  // namespace host
