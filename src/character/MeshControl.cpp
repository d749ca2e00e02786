/*
 * Saves the local pose of the active bones under a root as text, restores it, and drives one bone
 * of a pair from the other. CloneToLocal writes a line per bone as name, position, scale and
 * rotation, and ReadSnapshot parses the fields in that same order, so both must change together.
 * reset applies the snapshot and leaves its records in localBoneData. UpdataConnectBone looks
 * bones up in that map, so a pair without matching records needs it filled first. The edit groups
 * in EditorData hold the pairs and are shared by the lookup, saving and update steps.
 */
#include "character/MeshControl.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "character/DiyShowTool.h"
#include "framework/PathTool.h"
#include "framework/StringHelper.h"
#include "platform/host/ComponentRegistry.h"

namespace LMPhysics {

namespace {

const char* ConnectTypeName(ConnectType type) {
    return type == ConnectType::Scale ? "Scale" : "LOCAL";
}

// Empty fields are kept: "a||b" gives "a", "" and "b", and an empty line gives one empty field.
// The views point into the caller's line and last only as long as it stays unchanged.
std::vector<std::string_view> SplitAtBars(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        size_t bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) return fields;
        start = bar + 1;
    }
}

}  // namespace

std::unordered_map<std::string, TransformCopyData> MeshControl::ReadSnapshot(std::istream& in,
                                                                             const std::string& path) {
    std::unordered_map<std::string, TransformCopyData> records;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The stream may be opened in binary mode, so a CRLF file leaves a '\r' that would
        // otherwise end up in the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = "line " + std::to_string(number) + " of '" + path + "'";
        const auto fields = SplitAtBars(line);
        // A blank line has one field and is refused too, while fields past the fourth are ignored.
        if (fields.size() < 4)
            throw std::runtime_error("Failed to restore the face bones: " + where +
                                     " has fewer than four fields.");
        std::string name(fields[0]);
        try {
            TransformCopyData record(name, StringHelper::StringToVector3(fields[1]),
                                     StringHelper::StringToVector3(fields[2]),
                                     StringHelper::StringToQuaternion(fields[3]));
            // Thrown inside the try on purpose, so that the handler below adds the line number and
            // path.
            if (!records.emplace(name, std::move(record)).second)
                throw std::runtime_error("the bone '" + name + "' occurs twice");
        } catch (const std::exception& e) {
            throw std::runtime_error("Failed to restore the face bones: " + where + ": " + e.what() + ".");
        }
    }
    // getline ends the loop at the end of the file and on a read error alike; only the bad bit
    // tells a truncated read from a complete one.
    if (in.bad())
        throw std::runtime_error("Failed to restore the face bones: reading '" + path + "' failed.");
    return records;
}

void MeshControl::OnEnable() {
    bones.clear();
    for (auto* node : DiyShowTool::ActiveTransforms(Object())) bones.push_back(node->shared_from_this());
    smrs.clear();
    Object()->GetComponentsInChildren(smrs);
    for (const auto& renderer : smrs)
        for (const auto& bone : renderer->Bones())
            if (bone) skinBoneSet.insert(bone);
}

// The set is keyed by owning pointers and only a raw one is at hand, hence the linear scan. The
// answer depends on OnEnable having filled the set.
bool MeshControl::IsSkinTransform(const host::SceneObject* trans) const {
    if (!trans) return false;
    for (const auto& bone : skinBoneSet)
        if (bone.get() == trans) return true;
    return false;
}

// Finds the type group or creates whichever level is missing. The result is shared with
// EditorData, so edits made through it show up there.
std::shared_ptr<ModifyTypeGroup> MeshControl::GetModifyTypeGroup(const std::string& GroupName,
                                                                 const std::string& GroupTypeName) {
    for (auto& group : EditorData) {
        if (group.name != GroupName) continue;
        for (const auto& typeGroup : group.modifys)
            if (typeGroup->name == GroupTypeName) return typeGroup;
        auto made = std::make_shared<ModifyTypeGroup>();
        made->name = GroupTypeName;
        // Appended at the end, because a group's index selects by position and must keep pointing
        // at the same entry.
        group.modifys.push_back(made);
        return made;
    }
    ModifyGroup group;
    group.name = GroupName;
    auto made = std::make_shared<ModifyTypeGroup>();
    made->name = GroupTypeName;
    group.modifys.push_back(made);
    // Growing EditorData can move its groups, so references to a ModifyGroup do not survive this
    // call; the shared type groups do.
    EditorData.push_back(std::move(group));
    return made;
}

std::string MeshControl::ConnectRecord(const std::string& key, const ModifyTypeGroup& data) {
    // Made an array explicitly, so that a group with no complete pair is written as [] and not as
    // null.
    nlohmann::ordered_json pairs = nlohmann::ordered_json::array();
    for (const auto& pair : data.ConnectData) {
        if (!pair.left || !pair.right) continue;
        nlohmann::ordered_json entry;
        entry["type"] = ConnectTypeName(pair.connectType);
        entry["left"] = pair.left->Name();
        entry["right"] = pair.right->Name();
        pairs.push_back(std::move(entry));
    }
    nlohmann::ordered_json record;
    record["connect"] = std::move(pairs);
    // With key "face", name "eye" and one Scale pair from L to R this gives
    // face.eye|{"connect":[{"type":"Scale","left":"L","right":"R"}]}.
    return key + "." + data.name + "|" + record.dump();
}

void MeshControl::SaveToFileWith(const std::string& key, ModifyTypeGroup& data) {
    // Built first: a name that is no valid UTF-8 fails before data changes.
    std::string record = ConnectRecord(key, data);
    for (auto& modify : data.modifys) {
        if (!modify.transform) continue;
        const auto& t = modify.transform->transform();
        modify.name = modify.transform->Name();
        modify.postion = t.localPosition;
        modify.localScale = t.localScale;
        modify.qua = t.localRotation;
    }
    data.connectLocalData = std::move(record);
}

void MeshControl::CloneToLocal(const std::string& path) {
    if (!RootBone || RootBone->IsDestroyed())
        throw std::runtime_error("Failed to save the face bones: RootBone is not set.");
    const auto nodes = DiyShowTool::ActiveTransforms(RootBone.get());
    // Names are the only key of the snapshot, so all of them are checked before anything is
    // written to disk.
    std::unordered_set<std::string> seen;
    for (const auto* node : nodes) {
        const std::string& name = node->Name();
        if (name.find_first_of("|\r\n") != std::string::npos)
            throw std::runtime_error("Failed to save the face bones: the bone name '" + name +
                                     "' holds a '|' or a line break, which the snapshot cannot keep.");
        if (!seen.insert(name).second)
            throw std::runtime_error("Failed to save the face bones: the bone name '" + name +
                                     "' occurs twice, so the snapshot could not be restored.");
    }
    std::string text;
    for (const auto* node : nodes) {
        const auto& t = node->transform();
        text += node->Name() + "|" + StringHelper::Vector3ToString(t.localPosition) + "|" +
                StringHelper::Vector3ToString(t.localScale) + "|" +
                StringHelper::QuaternionToString(t.localRotation) + "\n";
    }
    // Written beside the target and renamed over it, so a failed write keeps
    // the snapshot that was there.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Forces buffered text out now, so that a full disk shows in the stream state tested next.
        out.flush();
        if (!out) {
            // Closed before removal, since Windows does not delete a file that is still open.
            out.close();
            std::remove(temporary.c_str());
            throw std::runtime_error("Failed to save the face bones: cannot write '" + temporary + "'.");
        }
    }
    std::error_code error;
    // The error_code form does not throw on a failed rename, which leaves the chance to remove the
    // temporary file first.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        throw std::runtime_error("Failed to save the face bones: cannot replace '" + path +
                                 "': " + error.message() + ".");
    }
}

void MeshControl::reset() {
    const std::string path = FrameWork::PathTool::m_AssetAppPath + SnapshotFile;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Failed to restore the face bones: no snapshot at '" + path + "'.");
    auto records = ReadSnapshot(in, path);
    const auto nodes = DiyShowTool::ActiveTransforms(RootBone.get());
    // Every bone is checked before the first one is changed; records without a matching bone are
    // accepted.
    for (const auto* node : nodes)
        if (!records.count(node->Name()))
            throw std::runtime_error("Failed to restore the face bones: the bone '" + node->Name() +
                                     "' is not in '" + path + "'.");
    localBoneData = std::move(records);
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        const auto& record = localBoneData.at((*node)->Name());
        auto& t = (*node)->transform();
        t.localPosition = record.localPosition;
        t.localScale = record.localScale;
        t.localRotation = record.qua;
    }
    // Runs after all bones are restored, because a position depends on the ancestors too. Taking
    // the restored pose as the baseline keeps the next update from treating the restore as a
    // movement of the left bone.
    for (auto& group : EditorData)
        for (auto& typeGroup : group.modifys)
            for (auto& pair : typeGroup->ConnectData) {
                if (pair.left) {
                    pair.lastPotion = pair.left->transform().Position();
                    pair.lastLocalPostion = pair.left->transform().localPosition;
                    pair.isFistUpdate = false;
                } else {
                    pair.isFistUpdate = true;
                }
            }
}

void MeshControl::UpdataConnectBone() {
    // Returns a copy, so moving the result into a pair leaves localBoneData intact.
    auto record = [this](const host::ObjectPtr& bone) {
        auto found = localBoneData.find(bone->Name());
        if (found == localBoneData.end())
            throw std::runtime_error("Failed to update the connected bones: the bone '" + bone->Name() +
                                     "' is not in the loaded snapshot.");
        return found->second;
    };
    // A record is stale when it was never fetched or when the pair now names another bone.
    auto stale = [](const std::optional<TransformCopyData>& data, const host::ObjectPtr& bone) {
        return !data || data->name.empty() || data->name != bone->Name();
    };
    for (auto& group : EditorData) {
        // The index counts from 1: 1 picks modifys[0], while 0, or 4 with three entries, skips the
        // group.
        if (group.index < 1 || group.index > static_cast<int>(group.modifys.size())) continue;
        for (auto& pair : group.modifys[static_cast<size_t>(group.index - 1)]->ConnectData) {
            if (!pair.left || !pair.right) continue;
            auto& left = pair.left->transform();
            auto& right = pair.right->transform();
            if (stale(pair.ResourceLeft, pair.left) || stale(pair.ResourceRight, pair.right)) {
                // Both looked up before either is kept, so a failing pair is left as it was.
                auto leftRecord = record(pair.left);
                auto rightRecord = record(pair.right);
                pair.ResourceLeft = std::move(leftRecord);
                pair.ResourceRight = std::move(rightRecord);
                // The last position may belong to the bone used before, so the baseline is taken
                // anew below. A position pair therefore leaves its right bone alone on this call,
                // the distance being zero.
                pair.isFistUpdate = true;
            }
            if (pair.isFistUpdate) {
                pair.lastPotion = left.Position();
                pair.lastLocalPostion = left.localPosition;
                pair.isFistUpdate = false;
            }
            if (pair.connectType == ConnectType::Scale) {
                right.localScale = left.localScale;
            } else {
                const glm::vec3 at = left.Position();
                // Skipping keeps the old baseline, so slow movement adds up: at 0.004 per call,
                // the third call reaches 0.012 and moves the right bone.
                if (glm::distance(at, pair.lastPotion) < 0.01f) continue;
                // Mirrors across x = 0: a left bone at (0.3, 1.5, 0.1) puts the right one at
                // (-0.3, 1.5, 0.1).
                right.SetPosition({-at.x, at.y, at.z});
            }
            pair.lastPotion = left.Position();
            pair.lastLocalPostion = left.localPosition;
        }
    }
}

void MeshControl::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    // Without the key, RootBone keeps its current value.
    if (fields.contains("RootBone")) RootBone = context.ResolveObject(fields["RootBone"]);
}

}  // namespace LMPhysics
