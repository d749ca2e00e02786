#pragma once
#include <istream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "character/FaceEditRecords.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/Component.h"

namespace LMPhysics {

// The face-bone editing aid: a snapshot file of the local pose of every bone
// under `RootBone`, named edit groups of bone adjustments, and pairs of bones
// that follow each other. Called by editing tools, not by the game.
// Template field: "RootBone" (object ref).
class MeshControl : public host::Component {
public:
    bool drawGizmos = true;
    host::ObjectPtr RootBone;
    std::vector<ModifyGroup> EditorData;
    std::map<std::string, std::string> map;
    std::unordered_map<std::string, TransformCopyData> localBoneData;
    std::vector<host::ObjectPtr> bones;
    std::vector<std::shared_ptr<host::SkinnedMeshRenderer>> smrs;
    std::set<host::ObjectPtr> skinBoneSet;

    // The snapshot that reset() restores, below PathTool's asset folder.
    static constexpr const char* SnapshotFile = "/FaceDiy/EditorResources/facelocal.csv";

    void OnEnable() override;
    bool IsSkinTransform(const host::SceneObject* trans) const;
    std::shared_ptr<ModifyTypeGroup> GetModifyTypeGroup(const std::string& GroupName,
                                                        const std::string& GroupTypeName);
    // Fills data's bone values and stores its connect record; writes no file.
    void SaveToFileWith(const std::string& key, ModifyTypeGroup& data);
    // Throws std::runtime_error naming the bone, writing nothing, when a
    // bone's name holds a '|' or a line break or occurs twice (the snapshot
    // could not be read back); the file is replaced only once fully written.
    void CloneToLocal(const std::string& path);
    // Throws std::runtime_error when the file is missing or malformed or
    // lacks a bone under `RootBone`; then no bone and no loaded record
    // changes.
    void reset();
    // Throws std::runtime_error when a pair's bone is not in the loaded
    // snapshot; the pairs updated before it keep their changes.
    void UpdataConnectBone();
    void UpdateBones() {}

    // Every record of a snapshot; throws std::runtime_error naming the line
    // (of `path`) that has fewer than four fields, an unreadable number or a
    // name seen before.
    static std::unordered_map<std::string, TransformCopyData> ReadSnapshot(std::istream& in,
                                                                           const std::string& path);
    // The connect record of a type group: key.name|{"connect":[...]}.
    static std::string ConnectRecord(const std::string& key, const ModifyTypeGroup& data);

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
};

}  // namespace LMPhysics
