#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics/Bounds.h"
#include "platform/host/Asset.h"

namespace host {

enum class MeshTopology { Triangles = 0, Quads = 2 };
enum class IndexFormat { UInt16 = 0, UInt32 = 1 };

// Up to four bones move a vertex, each by its weight.
struct BoneWeight {
    std::array<int, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0, 0, 0, 0};
    bool operator==(const BoneWeight&) const = default;
};

struct BlendShapeFrame {
    float weight = 100;
    std::vector<glm::vec3> deltaVertices;
    std::vector<glm::vec3> deltaNormals;   // empty or one per vertex
    std::vector<glm::vec3> deltaTangents;  // empty or one per vertex
};

struct BlendShape {
    std::string name;
    std::vector<BlendShapeFrame> frames;
};

struct SubMesh {
    std::vector<int> indices;
    MeshTopology topology = MeshTopology::Triangles;
};

// One part of CombineMeshes: a sub-mesh of a mesh, placed by a matrix.
struct CombineInstance {
    std::shared_ptr<class Mesh> mesh;
    int subMeshIndex = 0;
    glm::mat4 transform{1.0f};
};

// Vertex data and index lists. Every setter checks its input and, on a bad
// one, throws std::invalid_argument with a clear text and changes nothing:
// an index at or beyond the vertex count, an index count that is not a
// multiple of 3 (4 for quads), a channel whose length is neither 0 nor the
// vertex count, more than 65,535 vertices under 16-bit indices (or more
// than MaxVertices at all), a blend-shape frame of the wrong length, a
// sub-mesh or blend-shape index out of range.
// ".mesh" assets are JSON of flat number arrays: "vertices" (3 a vertex),
// "normals" (3), "colors" (4), "uv".."uv4" (2), "boneWeights" (4 indices
// then 4 weights), "bindPoses" (16, row by row), "subMeshes"
// [{"topology": "Triangles"|"Quads", "indices": [...]}] or "triangles",
// "indexFormat" 16|32, "blendShapes" [{"name", "frames": [{"weight",
// "vertices", "normals", "tangents"}]}] and an optional "bounds"
// {"center", "extents"}.
class Mesh : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Mesh;
    static constexpr size_t MaxVertices = 4194304;
    static constexpr size_t MaxUInt16Vertices = 65535;

    explicit Mesh(std::string name = {}, std::string path = {});
    // A copy of every channel, list and blend shape of `source`.
    explicit Mesh(const Mesh& source);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh() override;
    AssetKind Kind() const override { return AssetKind::Mesh; }
    void Destroy() override;
    // Meshes made and not yet destroyed, process-wide.
    static int LiveCount();

    // Reads a ".mesh" entry; throws std::runtime_error naming it.
    static std::shared_ptr<Mesh> Read(const std::string& entryPath, const std::string& bytes);

    int VertexCount() const { return static_cast<int>(m_data.vertices.size()); }
    const std::vector<glm::vec3>& Vertices() const { return m_data.vertices; }
    // Other channels of a different length are cut or padded with zeros;
    // the bounds are recalculated.
    void SetVertices(std::vector<glm::vec3> vertices);
    const std::vector<glm::vec3>& Normals() const { return m_data.normals; }
    void SetNormals(std::vector<glm::vec3> normals);
    const std::vector<glm::vec4>& Colors() const { return m_data.colors; }
    void SetColors(std::vector<glm::vec4> colors);
    // Texture coordinate sets 0 (uv) to 3 (uv4).
    const std::vector<glm::vec2>& GetUVs(int channel) const;
    void SetUVs(int channel, std::vector<glm::vec2> uvs);
    const std::vector<BoneWeight>& BoneWeights() const { return m_data.boneWeights; }
    void SetBoneWeights(std::vector<BoneWeight> weights);
    const std::vector<glm::mat4>& BindPoses() const { return m_data.bindPoses; }
    void SetBindPoses(std::vector<glm::mat4> bindPoses);

    int SubMeshCount() const { return static_cast<int>(m_data.subMeshes.size()); }
    // New sub-meshes start empty; dropped ones lose their indices.
    void SetSubMeshCount(int count);
    // The triangles of every triangle sub-mesh, in order.
    std::vector<int> Triangles() const;
    // Replaces every sub-mesh with one holding these triangles.
    void SetTriangles(std::vector<int> triangles);
    std::vector<int> GetTriangles(int subMesh) const;
    void SetTriangles(std::vector<int> triangles, int subMesh, bool calculateBounds = true);
    const std::vector<int>& GetIndices(int subMesh) const;
    MeshTopology GetTopology(int subMesh) const;
    void SetIndices(std::vector<int> indices, MeshTopology topology, int subMesh,
                    bool calculateBounds = true);
    IndexFormat GetIndexFormat() const { return m_data.indexFormat; }
    void SetIndexFormat(IndexFormat format);

    int BlendShapeCount() const { return static_cast<int>(m_data.blendShapes.size()); }
    const std::vector<BlendShape>& BlendShapes() const { return m_data.blendShapes; }
    const std::string& GetBlendShapeName(int index) const;
    // -1 for an unknown name.
    int GetBlendShapeIndex(const std::string& name) const;
    int GetBlendShapeFrameCount(int index) const;
    float GetBlendShapeFrameWeight(int index, int frame) const;
    const BlendShapeFrame& GetBlendShapeFrame(int index, int frame) const;
    // Adds a frame to the shape of that name (made when new); frame weights
    // rise within a shape.
    void AddBlendShapeFrame(const std::string& name, float weight, std::vector<glm::vec3> deltaVertices,
                            std::vector<glm::vec3> deltaNormals = {},
                            std::vector<glm::vec3> deltaTangents = {});
    void ClearBlendShapes() { m_data.blendShapes.clear(); }

    const host::Bounds& GetBounds() const { return m_data.bounds; }
    void SetBounds(const host::Bounds& bounds) { m_data.bounds = bounds; }
    void RecalculateBounds();
    // Hints that the mesh changes often.
    void MarkDynamic() { m_dynamic = true; }
    bool IsDynamic() const { return m_dynamic; }
    // Empties vertices, channels, indices, bone data and blend shapes. With
    // keepVertexLayout the channels it had come back (zero) when vertices
    // are set again.
    void Clear(bool keepVertexLayout = true);
    // Changes whenever the vertices or the index lists change, and differs
    // between any two meshes, so a structure built over the geometry (a
    // collider's search tree) can tell that it is stale.
    uint64_t GeometryVersion() const { return m_geometryVersion; }

    // Replaces this mesh with the parts of `entries` (see CombineInstance):
    // each adds the vertices its sub-mesh references, with every channel and
    // the blend shapes by name; the bind poses of each distinct source mesh
    // are appended once, in first-appearance order, and its bone indices
    // raised by the bind poses before it. Merged: one sub-mesh with every
    // triangle in entry order; not merged: one sub-mesh per entry.
    void CombineMeshes(const std::vector<CombineInstance>& entries, bool mergeSubMeshes = true,
                       bool useMatrices = true);

private:
    struct Data {
        std::vector<glm::vec3> vertices;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec4> colors;
        std::array<std::vector<glm::vec2>, 4> uvs;
        std::vector<BoneWeight> boneWeights;
        std::vector<glm::mat4> bindPoses;
        std::vector<SubMesh> subMeshes{1};
        std::vector<BlendShape> blendShapes;
        IndexFormat indexFormat = IndexFormat::UInt16;
        host::Bounds bounds;
    };
    [[noreturn]] void Fail(const std::string& what) const;
    void CheckChannel(size_t length, const char* channel) const;
    void CheckSubMesh(int subMesh) const;
    void CheckIndices(const std::vector<int>& indices, MeshTopology topology) const;
    void CheckVertexCount(size_t count, IndexFormat format) const;
    void TouchGeometry();

    Data m_data;
    bool m_dynamic = false;
    unsigned m_layout = 0;  // channels kept by Clear(true), one bit each
    uint64_t m_geometryVersion = 0;
};

}  // namespace host
