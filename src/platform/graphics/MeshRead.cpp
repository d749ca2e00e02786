/*
 * Turns the JSON text of a mesh entry into a Mesh. Mesh::Read parses the text, and ReadInto hands
 * each part of the document to the mesh's setters after the small readers have checked its shape,
 * size and number ranges. Order matters: vertices come before the channels, whose lengths are
 * capped by the vertex count, and the sub-mesh count comes before the sub-meshes. Problems are
 * reported with the entry's path.
 */
#include <stdexcept>

#include "platform/graphics/JsonRead.h"
#include "platform/graphics/Mesh.h"

namespace host {

namespace {

using namespace jsonread;

constexpr size_t kMaxIndices = Mesh::MaxVertices * 6;
constexpr size_t kMaxBindPoses = 65536;
constexpr size_t kMaxBlendShapes = 4096;
constexpr size_t kMaxFrames = 256;

// Finds an optional flat array of numbers grouped by `per`. A missing key gives null, which
// callers read as an absent channel. With `per` 3, 9 numbers are 3 items and 10 are refused;
// `maxItems` counts items, not numbers.
const nlohmann::json* ArrayAt(const nlohmann::json& doc, const char* key, size_t per, size_t maxItems,
                              const std::string& entry) {
    if (!doc.contains(key)) return nullptr;
    const auto& v = doc[key];
    if (!v.is_array()) Fail(entry, std::string("'") + key + "' must be an array");
    if (v.size() % per != 0)
        Fail(entry, std::string("'") + key + "' holds " + std::to_string(v.size()) +
                        " numbers, not a multiple of " + std::to_string(per));
    if (v.size() / per > maxItems) Fail(entry, std::string("'") + key + "' holds too many entries");
    return &v;
}

// Null gives an empty list. Reading three at a time stays in range because ArrayAt has already
// refused lengths that are not multiples of 3.
std::vector<glm::vec3> Vec3s(const nlohmann::json* v, const std::string& entry, const char* key) {
    std::vector<glm::vec3> out;
    if (!v) return out;
    out.reserve(v->size() / 3);
    for (size_t i = 0; i < v->size(); i += 3)
        out.emplace_back(Float((*v)[i], entry, key), Float((*v)[i + 1], entry, key),
                         Float((*v)[i + 2], entry, key));
    return out;
}

std::vector<int> Indices(const nlohmann::json& v, const std::string& entry, const char* key) {
    if (!v.is_array()) Fail(entry, std::string("'") + key + "' must be an array");
    if (v.size() > kMaxIndices) Fail(entry, std::string("'") + key + "' holds too many indices");
    std::vector<int> out;
    out.reserve(v.size());
    // The limit here is the largest index any mesh can have, since this function does not know how
    // many vertices this one holds.
    for (const auto& i : v) out.push_back(static_cast<int>(Integer(i, entry, key, 0, Mesh::MaxVertices - 1)));
    return out;
}

MeshTopology TopologyOf(const nlohmann::json& v, const std::string& entry) {
    std::string name = String(v, entry, "topology");
    if (name == "Triangles") return MeshTopology::Triangles;
    if (name == "Quads") return MeshTopology::Quads;
    Fail(entry, "unknown topology '" + name + "'");
}

void ReadInto(Mesh& mesh, const nlohmann::json& doc, const std::string& entry) {
    if (doc.contains("indexFormat")) {
        long long bits = Integer(doc["indexFormat"], entry, "indexFormat", 16, 32);
        // The range of 16 to 32 alone would admit values such as 24.
        if (bits != 16 && bits != 32) Fail(entry, "'indexFormat' must be 16 or 32");
        mesh.SetIndexFormat(bits == 32 ? IndexFormat::UInt32 : IndexFormat::UInt16);
    }
    // With no 'vertices' the list is empty, `n` is 0, and any channel with values in it is
    // refused.
    mesh.SetVertices(Vec3s(ArrayAt(doc, "vertices", 3, Mesh::MaxVertices, entry), entry, "vertices"));
    // Caps the channels below, the deltas of blend-shape frames included. Fewer items than
    // vertices pass here and reach the setter as they are.
    const size_t n = static_cast<size_t>(mesh.VertexCount());
    mesh.SetNormals(Vec3s(ArrayAt(doc, "normals", 3, n, entry), entry, "normals"));
    if (const auto* colors = ArrayAt(doc, "colors", 4, n, entry)) {
        std::vector<glm::vec4> out;
        out.reserve(colors->size() / 4);
        for (size_t i = 0; i < colors->size(); i += 4)
            out.emplace_back(Float((*colors)[i], entry, "colors"), Float((*colors)[i + 1], entry, "colors"),
                             Float((*colors)[i + 2], entry, "colors"),
                             Float((*colors)[i + 3], entry, "colors"));
        mesh.SetColors(std::move(out));
    }
    const char* uvKeys[] = {"uv", "uv2", "uv3", "uv4"};
    for (int c = 0; c < 4; ++c)
        if (const auto* uv = ArrayAt(doc, uvKeys[c], 2, n, entry)) {
            std::vector<glm::vec2> out;
            out.reserve(uv->size() / 2);
            for (size_t i = 0; i < uv->size(); i += 2)
                out.emplace_back(Float((*uv)[i], entry, uvKeys[c]), Float((*uv)[i + 1], entry, uvKeys[c]));
            mesh.SetUVs(c, std::move(out));
        }
    if (const auto* poses = ArrayAt(doc, "bindPoses", 16, kMaxBindPoses, entry)) {
        std::vector<glm::mat4> out;
        for (size_t i = 0; i < poses->size(); i += 16) out.push_back(Mat4(*poses, i, entry, "bindPoses"));
        mesh.SetBindPoses(std::move(out));
    }
    if (const auto* weights = ArrayAt(doc, "boneWeights", 8, n, entry)) {
        // Eight numbers per vertex, four bone indices and then their four weights: vertex 1 takes
        // its indices from positions 8 to 11 and its weights from 12 to 15.
        std::vector<BoneWeight> out(weights->size() / 8);
        for (size_t v = 0; v < out.size(); ++v)
            for (size_t k = 0; k < 4; ++k) {
                out[v].boneIndex[k] = static_cast<int>(
                    Integer((*weights)[v * 8 + k], entry, "boneWeights", 0, kMaxBindPoses - 1));
                out[v].weight[k] = Float((*weights)[v * 8 + 4 + k], entry, "boneWeights");
            }
        mesh.SetBoneWeights(std::move(out));
    }
    if (doc.contains("subMeshes")) {
        const auto& subs = doc["subMeshes"];
        if (!subs.is_array() || subs.empty() || subs.size() > 65536)
            Fail(entry, "'subMeshes' must be a non-empty array");
        // The slots must exist before SetIndices fills them by number.
        mesh.SetSubMeshCount(static_cast<int>(subs.size()));
        for (size_t s = 0; s < subs.size(); ++s) {
            const auto& sub = subs[s];
            if (!sub.is_object()) Fail(entry, "a sub-mesh must be an object");
            // Without a 'topology' a sub-mesh is triangles, and without 'indices' it is empty but
            // keeps its place, so later sub-meshes keep their numbers.
            MeshTopology topology =
                sub.contains("topology") ? TopologyOf(sub["topology"], entry) : MeshTopology::Triangles;
            std::vector<int> indices =
                sub.contains("indices") ? Indices(sub["indices"], entry, "indices") : std::vector<int>{};
            mesh.SetIndices(std::move(indices), topology, static_cast<int>(s), false);
        }
    } else if (doc.contains("triangles")) {
        // Read only when there is no 'subMeshes', which wins if a document has both.
        mesh.SetTriangles(Indices(doc["triangles"], entry, "triangles"));
    }
    if (doc.contains("blendShapes")) {
        const auto& shapes = doc["blendShapes"];
        if (!shapes.is_array() || shapes.size() > kMaxBlendShapes)
            Fail(entry, "'blendShapes' must be an array");
        for (const auto& shape : shapes) {
            if (!shape.is_object() || !shape.contains("name")) Fail(entry, "a blend shape needs a 'name'");
            std::string name = String(shape["name"], entry, "name");
            if (!shape.contains("frames") || !shape["frames"].is_array() ||
                shape["frames"].size() > kMaxFrames)
                Fail(entry, "blend shape '" + name + "' needs an array of 'frames'");
            for (const auto& frame : shape["frames"]) {
                if (!frame.is_object()) Fail(entry, "a blend-shape frame must be an object");
                float weight = frame.contains("weight") ? Float(frame["weight"], entry, "weight") : 100.0f;
                auto dv = Vec3s(ArrayAt(frame, "vertices", 3, n, entry), entry, "vertices");
                auto dn = Vec3s(ArrayAt(frame, "normals", 3, n, entry), entry, "normals");
                auto dt = Vec3s(ArrayAt(frame, "tangents", 3, n, entry), entry, "tangents");
                // Frames go in one at a time under the shape's name, in document order; a shape
                // with no frames therefore adds nothing to the mesh.
                mesh.AddBlendShapeFrame(name, weight, std::move(dv), std::move(dn), std::move(dt));
            }
        }
    }
    // Must run before the document's own 'bounds' are set, or it would replace them. Without that
    // key these computed bounds stay.
    mesh.RecalculateBounds();
    if (doc.contains("bounds")) {
        const auto& b = doc["bounds"];
        if (!b.is_object() || !b.contains("center") || !b.contains("extents"))
            Fail(entry, "'bounds' needs a 'center' and 'extents'");
        const auto& c = b["center"];
        const auto& e = b["extents"];
        if (!c.is_array() || c.size() != 3 || !e.is_array() || e.size() != 3)
            Fail(entry, "'bounds' needs 3 numbers each for 'center' and 'extents'");
        mesh.SetBounds(
            {{Float(c[0], entry, "center"), Float(c[1], entry, "center"), Float(c[2], entry, "center")},
             {Float(e[0], entry, "extents"), Float(e[1], entry, "extents"), Float(e[2], entry, "extents")}});
    }
}

}  // namespace

// The mesh is returned only once it is filled. A std::invalid_argument thrown on the way is
// reported again through jsonread::Fail, together with the entry path.
std::shared_ptr<Mesh> Mesh::Read(const std::string& entryPath, const std::string& bytes) {
    nlohmann::json doc = jsonread::Parse(bytes, entryPath);
    auto mesh = std::make_shared<Mesh>(AssetStem(entryPath), entryPath);
    try {
        ReadInto(*mesh, doc, entryPath);
    } catch (const std::invalid_argument& e) {
        jsonread::Fail(entryPath, e.what());
    }
    return mesh;
}

}  // namespace host
