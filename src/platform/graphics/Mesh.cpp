/*
 * Holds editable mesh data and guards its consistency: setters validate against the current vertex
 * array first and only then move the new data in. Vertices therefore come before the channels,
 * indices and blend-shape frames that depend on their count. Changes to vertices or index lists
 * take a new stamp from a process-wide counter, which lets users of the geometry notice staleness.
 * Clear can remember which channels existed, and the next SetVertices brings them back at the new
 * length.
 */
#include "platform/graphics/Mesh.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <stdexcept>

namespace host {

namespace {
std::atomic<int> g_live{0};
// Shared by all meshes, which is what keeps stamps distinct between them. It is raised before
// being read, so the first stamp given out is 1.
std::atomic<uint64_t> g_geometryVersion{0};

// The four texture coordinate sets use kUv0 shifted by the set number, that is 4, 8, 16 and 32, so
// bone weights take 64. A new bit must avoid that range.
enum LayoutBit : unsigned { kNormals = 1, kColors = 2, kUv0 = 4, kBoneWeights = 64 };

// An empty channel means the mesh does not have it and stays empty, unless `keep` asks for it
// back. Otherwise it is cut or padded: 4 normals fitted to 6 vertices gain two zero entries.
template <class T>
void Fit(std::vector<T>& channel, size_t count, bool keep) {
    if (!channel.empty() || keep) channel.resize(count);
}
}  // namespace

Mesh::Mesh(std::string name, std::string path) : Asset(std::move(name), std::move(path)) {
    ++g_live;
    TouchGeometry();
}

// The copy has the same geometry but takes a stamp of its own, so anything built for the source is
// not taken as built for the copy. Its path is left empty.
Mesh::Mesh(const Mesh& source)
    : Asset(source.Name(), ""), m_data(source.m_data), m_dynamic(source.m_dynamic) {
    hideFlags = source.hideFlags;
    ++g_live;
    TouchGeometry();
}

Mesh::~Mesh() {
    if (!IsDestroyed()) --g_live;
}

void Mesh::Destroy() {
    if (IsDestroyed()) return;
    Asset::Destroy();
    --g_live;
}

void Mesh::TouchGeometry() {
    m_geometryVersion = ++g_geometryVersion;
}

int Mesh::LiveCount() {
    return g_live.load();
}

// Never returns, so code after a failed check can rely on the condition. Setters call it before
// their first write, which is how a refused change leaves the mesh as it was.
void Mesh::Fail(const std::string& what) const {
    throw std::invalid_argument("Failed to change mesh '" + Name() + "': " + what + ".");
}

// Length zero passes whatever the vertex count, since an empty list is how a channel is removed.
void Mesh::CheckChannel(size_t length, const char* channel) const {
    if (length != 0 && length != m_data.vertices.size())
        Fail(std::string("the ") + channel + " hold " + std::to_string(length) + " entries for " +
             std::to_string(m_data.vertices.size()) + " vertices");
}

void Mesh::CheckSubMesh(int subMesh) const {
    if (subMesh < 0 || subMesh >= SubMeshCount())
        Fail("sub-mesh " + std::to_string(subMesh) + " is out of range (" + std::to_string(SubMeshCount()) +
             ")");
}

// An empty list passes, as 0 is a multiple of both sizes. Indices are compared with the vertices
// present now, so when a mesh grows its vertices must be set first.
void Mesh::CheckIndices(const std::vector<int>& indices, MeshTopology topology) const {
    size_t per = topology == MeshTopology::Quads ? 4 : 3;
    if (indices.size() % per != 0)
        Fail("the index count " + std::to_string(indices.size()) + " is not a multiple of " +
             std::to_string(per));
    const int count = VertexCount();
    for (int i : indices)
        if (i < 0 || i >= count)
            Fail("index " + std::to_string(i) + " is out of range for " + std::to_string(count) +
                 " vertices");
}

// The format is a parameter, not read from the mesh, so SetIndexFormat can test a format before
// adopting it. With 65535 vertices the highest index is 65534, which fits 16 bits.
void Mesh::CheckVertexCount(size_t count, IndexFormat format) const {
    if (count > MaxVertices)
        Fail(std::to_string(count) + " vertices are more than " + std::to_string(MaxVertices));
    if (format == IndexFormat::UInt16 && count > MaxUInt16Vertices)
        Fail(std::to_string(count) + " vertices do not fit 16-bit indices");
}

// Existing indices must still fit the new array: a mesh using index 5 refuses 4 vertices, so
// replace or clear its index lists before shrinking. Only the upper limit is tested, as
// CheckIndices turns negative ones away when lists are set.
void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    CheckVertexCount(vertices.size(), m_data.indexFormat);
    const int count = static_cast<int>(vertices.size());
    for (const auto& sub : m_data.subMeshes)
        for (int i : sub.indices)
            if (i >= count)
                Fail("index " + std::to_string(i) + " of the sub-meshes is out of range for " +
                     std::to_string(count) + " vertices");
    // Each frame holds one delta per vertex, and there is no sensible way to stretch or cut them;
    // same-size replacement is allowed.
    if (!m_data.blendShapes.empty() && vertices.size() != m_data.vertices.size())
        Fail("the vertex count may not change while it has blend shapes");
    // The size is taken before the move, after which `vertices` can no longer be asked for it.
    size_t n = vertices.size();
    m_data.vertices = std::move(vertices);
    Fit(m_data.normals, n, m_layout & kNormals);
    Fit(m_data.colors, n, m_layout & kColors);
    for (unsigned c = 0; c < 4; ++c) Fit(m_data.uvs[c], n, m_layout & (kUv0 << c));
    Fit(m_data.boneWeights, n, m_layout & kBoneWeights);
    // The remembered layout serves one refill; from here on, the channels themselves show what the
    // mesh has.
    m_layout = 0;
    TouchGeometry();
    RecalculateBounds();
}

// Normals, like the other channels, do not renew the geometry stamp, which covers only vertices
// and index lists.
void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    CheckChannel(normals.size(), "normals");
    m_data.normals = std::move(normals);
}

void Mesh::SetColors(std::vector<glm::vec4> colors) {
    CheckChannel(colors.size(), "colours");
    m_data.colors = std::move(colors);
}

const std::vector<glm::vec2>& Mesh::GetUVs(int channel) const {
    if (channel < 0 || channel > 3)
        Fail("texture coordinate set " + std::to_string(channel) + " is out of range (0..3)");
    return m_data.uvs[static_cast<size_t>(channel)];
}

void Mesh::SetUVs(int channel, std::vector<glm::vec2> uvs) {
    if (channel < 0 || channel > 3)
        Fail("texture coordinate set " + std::to_string(channel) + " is out of range (0..3)");
    CheckChannel(uvs.size(), "texture coordinates");
    m_data.uvs[static_cast<size_t>(channel)] = std::move(uvs);
}

// Only the sign of a bone index is checked, not its place among the bind poses, so weights and
// bind poses can be set in either order.
void Mesh::SetBoneWeights(std::vector<BoneWeight> weights) {
    CheckChannel(weights.size(), "bone weights");
    for (const auto& w : weights)
        for (int b : w.boneIndex)
            if (b < 0) Fail("a bone index is negative");
    m_data.boneWeights = std::move(weights);
}

void Mesh::SetBindPoses(std::vector<glm::mat4> bindPoses) {
    m_data.bindPoses = std::move(bindPoses);
}

// Zero is allowed and leaves no sub-mesh to address, so SetIndices then fails until the count is
// raised, while the single-argument SetTriangles makes one itself.
void Mesh::SetSubMeshCount(int count) {
    if (count < 0 || count > 65536) Fail("a sub-mesh count of " + std::to_string(count) + " is out of range");
    m_data.subMeshes.resize(static_cast<size_t>(count));
    TouchGeometry();
}

std::vector<int> Mesh::Triangles() const {
    std::vector<int> out;
    for (const auto& sub : m_data.subMeshes)
        if (sub.topology == MeshTopology::Triangles)
            out.insert(out.end(), sub.indices.begin(), sub.indices.end());
    return out;
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    // The check must precede the assign, which discards all the old sub-meshes.
    CheckIndices(triangles, MeshTopology::Triangles);
    m_data.subMeshes.assign(1, SubMesh{std::move(triangles), MeshTopology::Triangles});
    TouchGeometry();
    RecalculateBounds();
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
    CheckSubMesh(subMesh);
    const auto& sub = m_data.subMeshes[static_cast<size_t>(subMesh)];
    // A quad sub-mesh gives an empty list instead of an error; GetIndices returns its raw indices.
    return sub.topology == MeshTopology::Triangles ? sub.indices : std::vector<int>{};
}

void Mesh::SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds) {
    SetIndices(std::move(triangles), MeshTopology::Triangles, subMesh, calculateBounds);
}

const std::vector<int>& Mesh::GetIndices(int subMesh) const {
    CheckSubMesh(subMesh);
    return m_data.subMeshes[static_cast<size_t>(subMesh)].indices;
}

MeshTopology Mesh::GetTopology(int subMesh) const {
    CheckSubMesh(subMesh);
    return m_data.subMeshes[static_cast<size_t>(subMesh)].topology;
}

void Mesh::SetIndices(std::vector<int> indices, MeshTopology topology, int subMesh, bool calculateBounds) {
    // An enum class can hold any cast number, and CheckIndices treats everything but quads as
    // triangles, so unknown values are stopped first.
    if (topology != MeshTopology::Triangles && topology != MeshTopology::Quads)
        Fail("the topology is unknown");
    CheckSubMesh(subMesh);
    CheckIndices(indices, topology);
    m_data.subMeshes[static_cast<size_t>(subMesh)] = SubMesh{std::move(indices), topology};
    TouchGeometry();
    // Bounds come from all vertices, whether or not an index uses them. Passing false keeps the
    // present bounds, for instance ones given through SetBounds.
    if (calculateBounds) RecalculateBounds();
}

void Mesh::SetIndexFormat(IndexFormat format) {
    if (format != IndexFormat::UInt16 && format != IndexFormat::UInt32) Fail("the index format is unknown");
    // Going back to 16 bits fails for a mesh of, say, 70000 vertices, and the old format stays.
    CheckVertexCount(m_data.vertices.size(), format);
    m_data.indexFormat = format;
}

const std::string& Mesh::GetBlendShapeName(int index) const {
    if (index < 0 || index >= BlendShapeCount())
        Fail("blend shape " + std::to_string(index) + " is out of range (" +
             std::to_string(BlendShapeCount()) + ")");
    return m_data.blendShapes[static_cast<size_t>(index)].name;
}

int Mesh::GetBlendShapeIndex(const std::string& name) const {
    for (size_t i = 0; i < m_data.blendShapes.size(); ++i)
        if (m_data.blendShapes[i].name == name) return static_cast<int>(i);
    return -1;
}

int Mesh::GetBlendShapeFrameCount(int index) const {
    // Called for its range check alone; the name is ignored. GetBlendShapeFrame relies on the same
    // check through this method.
    GetBlendShapeName(index);
    return static_cast<int>(m_data.blendShapes[static_cast<size_t>(index)].frames.size());
}

const BlendShapeFrame& Mesh::GetBlendShapeFrame(int index, int frame) const {
    int frames = GetBlendShapeFrameCount(index);
    if (frame < 0 || frame >= frames)
        Fail("frame " + std::to_string(frame) + " of blend shape " + std::to_string(index) +
             " is out of range");
    return m_data.blendShapes[static_cast<size_t>(index)].frames[static_cast<size_t>(frame)];
}

float Mesh::GetBlendShapeFrameWeight(int index, int frame) const {
    return GetBlendShapeFrame(index, frame).weight;
}

// All lengths, the weight and the shape limit are checked before anything is added, so a refused
// frame does not leave a new, empty shape behind. Normal and tangent deltas may be omitted, but
// vertex deltas may not.
void Mesh::AddBlendShapeFrame(const std::string& name, float weight, std::vector<glm::vec3> deltaVertices,
                              std::vector<glm::vec3> deltaNormals, std::vector<glm::vec3> deltaTangents) {
    if (name.empty()) Fail("a blend shape needs a name");
    const size_t n = m_data.vertices.size();
    if (deltaVertices.size() != n)
        Fail("blend shape '" + name + "' has a frame of " + std::to_string(deltaVertices.size()) +
             " vertex deltas for " + std::to_string(n) + " vertices");
    if (!deltaNormals.empty() && deltaNormals.size() != n)
        Fail("blend shape '" + name + "' has a frame of the wrong number of normal deltas");
    if (!deltaTangents.empty() && deltaTangents.size() != n)
        Fail("blend shape '" + name + "' has a frame of the wrong number of tangent deltas");
    int index = GetBlendShapeIndex(name);
    if (index >= 0) {
        const auto& frames = m_data.blendShapes[static_cast<size_t>(index)].frames;
        // Weights must rise strictly: after a frame at 50, 100 is accepted and another 50 is
        // refused. Writing it as a negated comparison also refuses NaN here, because every
        // comparison with NaN is false.
        if (!frames.empty() && !(weight > frames.back().weight))
            Fail("the frames of blend shape '" + name + "' must rise in weight");
    } else if (m_data.blendShapes.size() >= 65536) {
        Fail("too many blend shapes");
    }
    BlendShapeFrame frame{weight, std::move(deltaVertices), std::move(deltaNormals),
                          std::move(deltaTangents)};
    if (index < 0) {
        m_data.blendShapes.push_back(BlendShape{name, {}});
        // The lookup gave -1, so the index is pointed at the shape just appended before the frame
        // goes in.
        index = BlendShapeCount() - 1;
    }
    m_data.blendShapes[static_cast<size_t>(index)].frames.push_back(std::move(frame));
}

void Mesh::RecalculateBounds() {
    // Without this exit the starting extremes below would go into the bounds, with the minimum far
    // above the maximum.
    if (m_data.vertices.empty()) {
        m_data.bounds = {};
        return;
    }
    // The extremes start inverted so the first vertex replaces both. lowest() is needed because
    // min() for a float is the smallest positive normal value, which would be wrong for meshes
    // lying wholly below zero.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const auto& v : m_data.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_data.bounds = host::Bounds::FromMinMax(lo, hi);
}

// The layout has to be collected before the arrays are emptied, as an empty channel counts as
// absent. The index format and the dynamic hint are left alone.
void Mesh::Clear(bool keepVertexLayout) {
    unsigned layout = 0;
    if (keepVertexLayout) {
        if (!m_data.normals.empty()) layout |= kNormals;
        if (!m_data.colors.empty()) layout |= kColors;
        for (unsigned c = 0; c < 4; ++c)
            if (!m_data.uvs[c].empty()) layout |= kUv0 << c;
        if (!m_data.boneWeights.empty()) layout |= kBoneWeights;
        // Keeps the layout across repeated clears: on a second call the channels are already empty
        // and only m_layout still knows them.
        layout |= m_layout;
    }
    // The arrays keep their storage: a mesh cleared to be filled again (a
    // character combined anew on every change of clothes) reuses it.
    m_data.vertices.clear();
    m_data.normals.clear();
    m_data.colors.clear();
    for (auto& uv : m_data.uvs) uv.clear();
    m_data.boneWeights.clear();
    m_data.bindPoses.clear();
    // Leaves one empty triangle sub-mesh, the state of a new mesh, so SetIndices on sub-mesh 0
    // works straight away.
    m_data.subMeshes.assign(1, SubMesh{});
    m_data.blendShapes.clear();
    m_data.bounds = host::Bounds{};
    m_layout = layout;
    TouchGeometry();
}

}  // namespace host
