/*
 * Builds one mesh out of sub-meshes of others, keeping only the vertices they use. A first pass
 * checks each entry and plans it as a Part: which source vertices it takes, where they land and
 * how far its bone indices move. A second pass walks the parts in entry order and fills each
 * channel, so a part's values start at its base. Index lists come last, rewritten through the same
 * plan. All checks run before this mesh's data is touched, and the result is built aside and moved
 * in at the end.
 */
#include <algorithm>
#include <map>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/graphics/Mesh.h"

namespace host {

namespace {

// What one entry takes from its mesh: the vertices its sub-mesh references,
// in first-reference order, and where each lands in the result.
struct Part {
    // Points into the source mesh, as does `sub`, so the sources must stay unchanged until the
    // last index list is written.
    const Mesh* mesh = nullptr;
    const SubMesh* sub = nullptr;
    std::vector<int> order;  // source vertex of each new vertex
    std::vector<int> remap;  // source vertex -> new vertex (-1: unused)
    size_t base = 0;         // first new vertex
    bool identity = true;    // takes every vertex, in its own order
    // Where the mesh's bind poses start in the result; added to its bone indices.
    int boneOffset = 0;
    glm::mat4 matrix{1.0f};
};

// Writes a channel by position instead of appending, so `out` must already hold the full vertex
// total. An empty source leaves the part's range as it was, which for blend-shape deltas means
// zeros.
template <class T, class F>
void Gather(std::vector<T>& out, const std::vector<T>& source, const Part& part, F&& map) {
    T* to = out.data() + part.base;
    if (source.empty()) return;
    for (size_t i = 0; i < part.order.size(); ++i) to[i] = map(source[static_cast<size_t>(part.order[i])]);
}

// Appends the part's share of one channel: its own values (mapped), or
// `fill` where its mesh lacks the channel. Parts are appended in order, so
// each lands at its base.
template <class T, class F>
void Append(std::vector<T>& out, const std::vector<T>& source, const Part& part, const T& fill, F&& map) {
    if (source.empty()) {
        out.insert(out.end(), part.order.size(), fill);
        return;
    }
    for (int i : part.order) out.push_back(map(source[static_cast<size_t>(i)]));
}

// Append for values that need no change: a part that takes its mesh whole goes in as one block,
// any other vertex by vertex through `order`.
template <class T>
void AppendCopy(std::vector<T>& out, const std::vector<T>& source, const Part& part, const T& fill) {
    if (!source.empty() && part.identity) {
        out.insert(out.end(), source.begin(), source.end());
        return;
    }
    Append(out, source, part, fill, [](const T& v) { return v; });
}

// Empties a vector but keeps its storage for the next fill.
template <class T>
std::vector<T> Recycle(std::vector<T>& from) {
    std::vector<T> out = std::move(from);
    out.clear();
    return out;
}

}  // namespace

// The target may itself be one of the entries. With `mergeSubMeshes` the result has one sub-mesh,
// otherwise one per entry in entry order; without `useMatrices` the entries' transforms are
// ignored.
void Mesh::CombineMeshes(const std::vector<CombineInstance>& entries, bool mergeSubMeshes, bool useMatrices) {
    std::vector<Part> parts(entries.size());
    std::vector<const Mesh*> distinct;
    std::vector<int> distinctOffset;
    size_t total = 0;
    int bindPoses = 0;
    bool hasNormals = false, hasColors = false, hasWeights = false;
    std::array<bool, 4> hasUv{};
    for (size_t e = 0; e < entries.size(); ++e) {
        const auto& entry = entries[e];
        if (!entry.mesh || entry.mesh->IsDestroyed())
            Fail("combine entry " + std::to_string(e) + " has no mesh");
        const Mesh& m = *entry.mesh;
        if (entry.subMeshIndex < 0 || entry.subMeshIndex >= m.SubMeshCount())
            Fail("combine entry " + std::to_string(e) + " names sub-mesh " +
                 std::to_string(entry.subMeshIndex) + " of " + std::to_string(m.SubMeshCount()));
        Part& part = parts[e];
        part.mesh = &m;
        part.sub = &m.m_data.subMeshes[static_cast<size_t>(entry.subMeshIndex)];
        part.matrix = entry.transform;
        if (mergeSubMeshes && part.sub->topology != parts[0].sub->topology)
            Fail("merged combine entries must share one topology");
        // Entries of one mesh share one run of bind poses. With A (20 poses), B (15) and A again,
        // the offsets are 0, 20 and 0, and the result holds 35 poses.
        auto known = std::find(distinct.begin(), distinct.end(), &m);
        if (known == distinct.end()) {
            distinct.push_back(&m);
            distinctOffset.push_back(bindPoses);
            part.boneOffset = bindPoses;
            bindPoses += static_cast<int>(m.m_data.bindPoses.size());
        } else {
            part.boneOffset = distinctOffset[static_cast<size_t>(known - distinct.begin())];
        }
        // Numbers vertices as the indices first name them: indices 5, 7, 5 give `order` {5, 7},
        // remap[5] = 0 and remap[7] = 1. This relies on every index being below the mesh's vertex
        // count.
        part.remap.assign(m.m_data.vertices.size(), -1);
        part.order.reserve(m.m_data.vertices.size());
        for (int i : part.sub->indices) {
            int& slot = part.remap[static_cast<size_t>(i)];
            if (slot < 0) {
                slot = static_cast<int>(part.order.size());
                part.identity = part.identity && slot == i;
                part.order.push_back(i);
            }
        }
        // A matching prefix is not enough: indices 0, 1, 2 in a mesh of 4 vertices keep their
        // numbers but leave one vertex out, so a block copy would add one too many.
        part.identity = part.identity && part.order.size() == m.m_data.vertices.size();
        part.base = total;
        total += part.order.size();
        if (total > MaxVertices)
            Fail("the combined mesh would have more than " + std::to_string(MaxVertices) + " vertices");
        hasNormals |= !m.m_data.normals.empty();
        hasColors |= !m.m_data.colors.empty();
        hasWeights |= !m.m_data.boneWeights.empty();
        for (size_t c = 0; c < 4; ++c) hasUv[c] = hasUv[c] || !m.m_data.uvs[c].empty();
    }
    CheckVertexCount(total, m_data.indexFormat);

    // Combining again into the same mesh (a character rebuilt on every
    // change of clothes) reuses its storage unless it is one of the sources.
    Data out;
    bool selfIsSource = std::find(distinct.begin(), distinct.end(), this) != distinct.end();
    if (!selfIsSource) {
        out.vertices = Recycle(m_data.vertices);
        out.normals = Recycle(m_data.normals);
        out.colors = Recycle(m_data.colors);
        for (size_t c = 0; c < 4; ++c) out.uvs[c] = Recycle(m_data.uvs[c]);
        out.boneWeights = Recycle(m_data.boneWeights);
        out.bindPoses = Recycle(m_data.bindPoses);
    }
    out.indexFormat = m_data.indexFormat;
    out.vertices.reserve(total);
    if (hasNormals) out.normals.reserve(total);
    if (hasColors) out.colors.reserve(total);
    for (size_t c = 0; c < 4; ++c)
        if (hasUv[c]) out.uvs[c].reserve(total);
    if (hasWeights) out.boneWeights.reserve(total);
    out.bindPoses.reserve(static_cast<size_t>(bindPoses));
    for (const Mesh* m : distinct)
        out.bindPoses.insert(out.bindPoses.end(), m->m_data.bindPoses.begin(), m->m_data.bindPoses.end());

    // Blend shapes by name, in first-appearance order; a part without a
    // shape (or a frame of it) adds zero deltas.
    std::map<std::string, size_t> shapeIndex;
    for (const Mesh* m : distinct)
        for (const auto& shape : m->m_data.blendShapes) {
            // The first mesh with a name sets the frame count and weights; a later shape of that
            // name only writes its deltas into those frames.
            auto [it, added] = shapeIndex.emplace(shape.name, out.blendShapes.size());
            if (added) {
                BlendShape made{shape.name, {}};
                for (const auto& f : shape.frames)
                    made.frames.push_back(BlendShapeFrame{f.weight, {}, {}, {}});
                out.blendShapes.push_back(std::move(made));
            }
        }
    // Full length and zero from the start, because Gather fills only the ranges of parts that have
    // the shape.
    for (auto& shape : out.blendShapes)
        for (auto& f : shape.frames) f.deltaVertices.assign(total, glm::vec3(0.0f));

    for (const Part& part : parts) {
        const Data& d = part.mesh->m_data;
        // An identity transform takes the copying path, which leaves values exact and does not
        // renormalise normals.
        const bool move = useMatrices && part.matrix != glm::mat4(1.0f);
        const glm::mat4 m = part.matrix;
        const glm::mat3 linear(m);
        // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1,
        // 1) multiplies normals by (0.5, 1, 1) before they are brought back to length 1.
        const glm::mat3 normalMatrix = glm::inverseTranspose(linear);
        if (move)
            Append(out.vertices, d.vertices, part, glm::vec3(0.0f),
                   [&](const glm::vec3& v) { return glm::vec3(m * glm::vec4(v, 1.0f)); });
        else
            AppendCopy(out.vertices, d.vertices, part, glm::vec3(0.0f));
        if (hasNormals) {
            if (move)
                Append(out.normals, d.normals, part, glm::vec3(0.0f), [&](const glm::vec3& n) {
                    glm::vec3 t = normalMatrix * n;
                    float len = glm::length(t);
                    // A zero normal stays zero instead of being divided by zero.
                    return len > 0 ? t / len : t;
                });
            else
                AppendCopy(out.normals, d.normals, part, glm::vec3(0.0f));
        }
        if (hasColors) AppendCopy(out.colors, d.colors, part, glm::vec4(1.0f));
        for (size_t c = 0; c < 4; ++c)
            if (hasUv[c]) AppendCopy(out.uvs[c], d.uvs[c], part, glm::vec2(0.0f));
        // The block path needs an offset of 0, or a part that takes its mesh whole and has weights
        // of its own. Where the mesh has none, filler goes in, and raising it in place would shift
        // its bone indices too; Append below adds filler unraised.
        if (hasWeights && (part.boneOffset == 0 || (part.identity && !d.boneWeights.empty()))) {
            // Copied whole, then raised in place: a loop the compiler can
            // vectorise, where mapping each weight on its way is not.
            const size_t from = out.boneWeights.size();
            AppendCopy(out.boneWeights, d.boneWeights, part, BoneWeight{});
            const int offset = part.boneOffset;
            if (offset != 0)
                for (size_t i = from; i < out.boneWeights.size(); ++i)
                    for (int& b : out.boneWeights[i].boneIndex) b += offset;
        } else if (hasWeights) {
            const int offset = part.boneOffset;
            Append(out.boneWeights, d.boneWeights, part, BoneWeight{}, [offset](BoneWeight w) {
                for (int& b : w.boneIndex) b += offset;
                return w;
            });
        }
        for (const auto& shape : d.blendShapes) {
            auto& target = out.blendShapes[shapeIndex[shape.name]];
            // Frames beyond those of the first mesh with this name are dropped: 3 frames against 2
            // keep 2.
            size_t frames = std::min(shape.frames.size(), target.frames.size());
            for (size_t f = 0; f < frames; ++f) {
                const auto& from = shape.frames[f];
                auto& to = target.frames[f];
                // Deltas are differences between positions, so only the linear part applies; the
                // translation would otherwise count twice.
                if (move)
                    Gather(to.deltaVertices, from.deltaVertices, part,
                           [&](const glm::vec3& v) { return linear * v; });
                else
                    Gather(to.deltaVertices, from.deltaVertices, part, [](const glm::vec3& v) { return v; });
                if (!from.deltaNormals.empty()) {
                    // Allocated on first need, so a frame for which no part has normal deltas
                    // keeps an empty list.
                    if (to.deltaNormals.empty()) to.deltaNormals.assign(total, glm::vec3(0.0f));
                    Gather(to.deltaNormals, from.deltaNormals, part,
                           [&](const glm::vec3& n) { return move ? normalMatrix * n : n; });
                }
                if (!from.deltaTangents.empty()) {
                    if (to.deltaTangents.empty()) to.deltaTangents.assign(total, glm::vec3(0.0f));
                    Gather(to.deltaTangents, from.deltaTangents, part,
                           [&](const glm::vec3& t) { return move ? linear * t : t; });
                }
            }
        }
    }

    // Shifts a part's indices to its base: with a base of 10, source indices 5, 7, 5 that were
    // renumbered 0, 1, 0 become 10, 11, 10.
    auto appendIndices = [](std::vector<int>& to, const Part& part) {
        const int base = static_cast<int>(part.base);
        const size_t from = to.size();
        to.resize(from + part.sub->indices.size());
        int* at = to.data() + from;
        // A part that takes its mesh whole keeps every index as it is.
        if (part.identity)
            for (int i : part.sub->indices) *at++ = base + i;
        else
            for (int i : part.sub->indices) *at++ = base + part.remap[static_cast<size_t>(i)];
    };
    out.subMeshes.clear();
    if (mergeSubMeshes) {
        SubMesh merged;
        merged.topology = parts.empty() ? MeshTopology::Triangles : parts[0].sub->topology;
        size_t count = 0;
        for (const Part& part : parts) count += part.sub->indices.size();
        merged.indices.reserve(count);
        for (const Part& part : parts) appendIndices(merged.indices, part);
        out.subMeshes.push_back(std::move(merged));
    } else {
        for (const Part& part : parts) {
            SubMesh sub{{}, part.sub->topology};
            sub.indices.reserve(part.sub->indices.size());
            appendIndices(sub.indices, part);
            out.subMeshes.push_back(std::move(sub));
        }
        // As in the merged case, no entries still give one empty sub-mesh.
        if (out.subMeshes.empty()) out.subMeshes.emplace_back();
    }
    // If this mesh is a source, the move invalidates the parts' `sub` pointers, so it waits until
    // nothing reads them. The bounds come after it, to be worked out from the new vertices.
    m_data = std::move(out);
    TouchGeometry();
    m_layout = 0;
    RecalculateBounds();
}

}  // namespace host
