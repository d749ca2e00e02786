/*
 * Checks how MeshControl gathers bones, groups edits by type, saves and restores bone poses
 * through a text snapshot, and keeps paired bones in step. The fixture builds a small head in a
 * test host, points the process-wide asset path at a scratch folder, and gives each case the same
 * bones and control. Data runs from the live transforms through CloneToLocal into the snapshot,
 * and back through reset, which also fills localBoneData. UpdataConnectBone needs those records,
 * so the pairing case saves and resets before it updates. A separate case builds the components
 * from a JSON template instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "character/CharacterBindings.h"
#include "character/DiyShowTool.h"
#include "character/HeadBlendShapeTool.h"
#include "character/MeshControl.h"
#include "framework/CommaLocale.h"
#include "framework/PathTool.h"
#include "support/HostDriver.h"

namespace {

namespace fs = std::filesystem;
using LMPhysics::ConnectType;
using LMPhysics::MeshControl;
using LMPhysics::ModifyConnectData;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next call reads it. Binary mode keeps line ends as given.
void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

using testsupport::CommaLocale;

// Head
//   Face (skinned: bones jaw, eye_l)
//   face                      RootBone
//     jaw
//     eye_l
//       lid_l
//     eye_r
//     off (inactive)
class MeshControlTest : public ::testing::Test {
protected:
    // The order matters: the scratch folder exists before the asset path points at it, and the
    // hierarchy and renderer are complete before MeshControl is added, because no later call here
    // asks it to collect bones.
    void SetUp() override {
        savedAppPath = FrameWork::PathTool::m_AssetAppPath;
        appFolder = fs::path(LUMARA_TEST_TMP) / "mesh-control";
        // Clears what an interrupted run may have left; a folder that does not exist is no error.
        fs::remove_all(appFolder);
        fs::create_directories(appFolder / "FaceDiy" / "EditorResources");
        FrameWork::PathTool::m_AssetAppPath = appFolder.string();
        snapshot = appFolder / "FaceDiy" / "EditorResources" / "facelocal.csv";

        head = d.Host().CreateObject("Head");
        auto skin = d.Host().CreateObject("Face", head.get());
        root = Node("face", head, {0, 1.5f, 0});
        jaw = Node("jaw", root, {0, 0, 0});
        eyeL = Node("eye_l", root, {0.03f, 0.05f, 0.02f});
        lidL = Node("lid_l", eyeL, {0, 0.01f, 0});
        eyeR = Node("eye_r", root, {-0.03f, 0.05f, 0.02f});
        auto off = Node("off", root, {0, 0, 0});
        off->SetActive(false);
        // A tilted axis and unequal scales give eye_l values that differ per component, so swapped
        // or dropped components show up, and rotation values that four decimals cannot hold
        // exactly.
        eyeL->transform().localRotation =
            glm::angleAxis(glm::radians(12.0f), glm::normalize(glm::vec3(1, 2, 0)));
        eyeL->transform().localScale = {1.1f, 0.9f, 1};
        auto renderer = skin->AddComponent<host::SkinnedMeshRenderer>();
        // Only two of the bones are bound to the skin; eye_r stays out so that IsSkinTransform has
        // a real bone to reject.
        renderer->SetBones({jaw, eyeL});
        control = head->AddComponent<MeshControl>();
        control->RootBone = root;
    }
    // Runs after a failed assertion too, so the shared asset path does not leak into later tests.
    void TearDown() override {
        FrameWork::PathTool::m_AssetAppPath = savedAppPath;
        fs::remove_all(appFolder);
    }
    host::ObjectPtr Node(const std::string& name, const host::ObjectPtr& parent, glm::vec3 at) {
        auto o = d.Host().CreateObject(name, parent.get());
        o->transform().localPosition = at;
        return o;
    }
    // Every bone under the root moved, scaled and turned.
    void Disturb() {
        for (auto* bone : LMPhysics::DiyShowTool::ActiveTransforms(root.get())) {
            bone->transform().localPosition += glm::vec3(0.3f, -0.2f, 0.1f);
            bone->transform().localScale *= 1.7f;
            bone->transform().localRotation =
                glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0)) * bone->transform().localRotation;
        }
    }
    struct Pose {
        glm::vec3 p, s;
        glm::quat q;
    };
    // Poses are listed in traversal order, so two results can be compared by index as long as the
    // hierarchy has not changed between the calls.
    std::vector<Pose> Poses() const {
        std::vector<Pose> out;
        for (auto* bone : LMPhysics::DiyShowTool::ActiveTransforms(root.get()))
            out.push_back({bone->transform().localPosition, bone->transform().localScale,
                           bone->transform().localRotation});
        return out;
    }
    // A size mismatch leaves only this helper, not the calling test; it also guards the indexing
    // below. A tolerance of 0 demands equal values.
    static void ExpectPoses(const std::vector<Pose>& a, const std::vector<Pose>& b, float within) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(a[i].p[k], b[i].p[k], within) << i;
                EXPECT_NEAR(a[i].s[k], b[i].s[k], within) << i;
                EXPECT_NEAR(a[i].q[k], b[i].q[k], within) << i;
            }
    }
    // Either side may be null, which is how the tests express a half-filled pair.
    ModifyConnectData Pair(const host::ObjectPtr& left, const host::ObjectPtr& right, ConnectType type) {
        ModifyConnectData pair;
        pair.left = left;
        pair.right = right;
        pair.connectType = type;
        return pair;
    }

    // Members are destroyed in reverse order, so the host driver outlives the object handles and
    // the control declared below it.
    testsupport::HostDriver d{"mesh-control"};
    std::string savedAppPath;
    fs::path appFolder, snapshot;
    host::ObjectPtr head, root, jaw, eyeL, lidL, eyeR;
    std::shared_ptr<MeshControl> control;
};

TEST_F(MeshControlTest, EnablingCollectsBonesRenderersAndTheirBoneSet) {
    // Collection starts at the object that owns the component, not at RootBone, which is why Head
    // and Face count. The inactive "off" does not.
    EXPECT_EQ(control->bones.size(), 7u);  // Head, Face, face, jaw, eye_l, lid_l, eye_r
    ASSERT_EQ(control->smrs.size(), 1u);
    EXPECT_EQ(control->skinBoneSet.size(), 2u);
    EXPECT_TRUE(control->IsSkinTransform(jaw.get()));
    EXPECT_TRUE(control->IsSkinTransform(eyeL.get()));
    EXPECT_FALSE(control->IsSkinTransform(eyeR.get()));
    EXPECT_FALSE(control->IsSkinTransform(nullptr));
    EXPECT_TRUE(control->drawGizmos);
}

TEST_F(MeshControlTest, TypeGroupsAreFoundOrAppended) {
    auto eyes = control->GetModifyTypeGroup("eyes", "big");
    EXPECT_EQ(control->GetModifyTypeGroup("eyes", "big"), eyes);
    ASSERT_EQ(control->EditorData.size(), 1u);
    EXPECT_EQ(control->EditorData[0].modifys.size(), 1u);
    // A known outer name with a new inner name grows that entry's list; EditorData itself grows
    // only for a new outer name.
    auto small = control->GetModifyTypeGroup("eyes", "small");
    EXPECT_NE(small, eyes);
    EXPECT_EQ(control->EditorData[0].modifys.size(), 2u);
    auto mouth = control->GetModifyTypeGroup("mouth", "big");
    ASSERT_EQ(control->EditorData.size(), 2u);
    EXPECT_EQ(control->EditorData[1].name, "mouth");
    ASSERT_EQ(control->EditorData[1].modifys.size(), 1u);
    EXPECT_EQ(control->EditorData[1].modifys[0], mouth);
    EXPECT_EQ(mouth->name, "big");
    auto other = control->GetModifyTypeGroup("Eyes", "big");
    ASSERT_EQ(control->EditorData.size(), 3u) << "names compare exactly";
    EXPECT_EQ(control->EditorData[2].modifys[0], other);
}

TEST_F(MeshControlTest, SavingFillsTheBoneValuesAndStoresTheConnectRecord) {
    auto group = control->GetModifyTypeGroup("eyes", "big");
    LMPhysics::ModifyData modify;
    modify.transform = eyeL;
    group->modifys.push_back(modify);
    auto a = Node("a", root, {}), b = Node("b", root, {}), c = Node("c", root, {}), dd = Node("d", root, {});
    // Two complete pairs are mixed with two half-filled ones, one lacking its right side and one
    // its left. Only the complete pairs may reach the record, in their original order.
    group->ConnectData = {Pair(a, b, ConnectType::LOCAL), Pair(c, nullptr, ConnectType::LOCAL),
                          Pair(c, dd, ConnectType::Scale), Pair(nullptr, dd, ConnectType::Scale)};
    // Counts the direct entries of the folder, without descending. The count must not change,
    // since the record goes into connectLocalData.
    const auto filesBefore = std::distance(fs::directory_iterator(appFolder), fs::directory_iterator());
    control->SaveToFileWith("k", *group);
    // The record is the key, a point, the group name, a bar and then the JSON: "k" and "big" give
    // "k.big|".
    EXPECT_EQ(
        group->connectLocalData,
        R"(k.big|{"connect":[{"type":"LOCAL","left":"a","right":"b"},{"type":"Scale","left":"c","right":"d"}]})");
    EXPECT_EQ(group->modifys[0].name, "eye_l");
    EXPECT_EQ(group->modifys[0].postion, eyeL->transform().localPosition);
    EXPECT_EQ(group->modifys[0].localScale, eyeL->transform().localScale);
    EXPECT_EQ(group->modifys[0].qua, eyeL->transform().localRotation);
    EXPECT_EQ(std::distance(fs::directory_iterator(appFolder), fs::directory_iterator()), filesBefore);

    // A second save replaces the earlier record instead of adding to it, and a list with no
    // complete pair still yields an empty array.
    group->ConnectData = {Pair(a, nullptr, ConnectType::LOCAL)};
    control->SaveToFileWith("k", *group);
    EXPECT_EQ(group->connectLocalData, R"(k.big|{"connect":[]})");
    // Quotes in a bone name must be escaped, or the stored JSON could not be parsed again.
    a->SetName("say \"a\"");
    group->ConnectData = {Pair(a, b, ConnectType::Scale)};
    control->SaveToFileWith("k", *group);
    EXPECT_EQ(group->connectLocalData,
              R"(k.big|{"connect":[{"type":"Scale","left":"say \"a\"","right":"b"}]})");
}

TEST_F(MeshControlTest, TheSnapshotHasOneLinePerActiveBoneRootFirstWithAPointWhateverTheLocale) {
    // With a comma as decimal sign, 1.5 would come out as "1,5000" and blend with the commas
    // between vector components.
    CommaLocale comma;
    control->CloneToLocal(snapshot.string());
    const std::string text = ReadAll(snapshot);
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u) << text;
    const char* order[] = {"face|", "jaw|", "eye_l|", "lid_l|", "eye_r|"};
    // Parents come before their children and a branch is finished before the next sibling, so
    // lid_l precedes eye_r. Searching backwards from position 0 is a plain prefix test.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i].rfind(order[i], 0), 0u) << lines[i];
    // Fields are name, position, scale and rotation; the identity rotation ends in 1, so w is
    // written last.
    EXPECT_EQ(lines[1], "jaw|(0.0000,0.0000,0.0000)|(1.0000,1.0000,1.0000)|(0.0000,0.0000,0.0000,1.0000)");
    EXPECT_EQ(lines[0], "face|(0.0000,1.5000,0.0000)|(1.0000,1.0000,1.0000)|(0.0000,0.0000,0.0000,1.0000)");
    // The cast is needed because plain char may be signed, and a negative value would never equal
    // 0xEF.
    EXPECT_NE(static_cast<unsigned char>(text[0]), 0xEF) << "no byte-order mark";
    EXPECT_EQ(text.back(), '\n');
    EXPECT_FALSE(fs::exists(snapshot.string() + ".tmp"));
}

TEST_F(MeshControlTest, AHierarchyTheSnapshotCannotHoldIsRefusedAndTheGoodFileKept) {
    control->CloneToLocal(snapshot.string());
    const std::string good = ReadAll(snapshot);
    // Each name would break the format: a bar splits fields, a line break splits records, and a
    // second "jaw" makes the lookup by name ambiguous.
    for (const char* bad : {"lid|l", "jaw", "lid\nl"}) {
        lidL->SetName(bad);
        try {
            control->CloneToLocal(snapshot.string());
            ADD_FAILURE() << "saved a bone named " << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadAll(snapshot), good) << bad;
    }
    lidL->SetName("lid_l");
    // A folder in the way of the rename: the write fails, the file stays.
    const fs::path blocked = appFolder / "blocked";
    // The inner folder makes the target non-empty, so it cannot simply be replaced by a file.
    fs::create_directories(blocked / "inside");
    EXPECT_THROW(control->CloneToLocal(blocked.string()), std::runtime_error);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_FALSE(fs::exists(blocked.string() + ".tmp"));
}

TEST_F(MeshControlTest, ResetRestoresEveryBoneAndRearmsTheConnectedPairs) {
    const auto saved = Poses();
    control->CloneToLocal(snapshot.string());
    Disturb();
    auto group = control->GetModifyTypeGroup("eyes", "big");
    group->ConnectData = {Pair(eyeL, eyeR, ConnectType::LOCAL), Pair(nullptr, eyeR, ConnectType::LOCAL)};
    // Both flags start as the opposite of what is expected after reset, so the checks prove that
    // reset writes each of them: false for the complete pair, true for the half-filled one.
    group->ConnectData[0].isFistUpdate = true;
    group->ConnectData[1].isFistUpdate = false;
    control->reset();
    // The tolerance is half a unit of the fourth decimal, the largest rounding error of the
    // snapshot. The x part of eye_l's rotation is about 0.046746 and is stored as 0.0467, just
    // within it.
    ExpectPoses(Poses(), saved, 5e-5f);
    EXPECT_EQ(control->localBoneData.size(), 5u);
    EXPECT_EQ(control->localBoneData.at("jaw").name, "jaw");
    // Restored root last: the pairs see the restored world positions.
    EXPECT_FALSE(group->ConnectData[0].isFistUpdate);
    // lastPotion holds the world position and lastLocalPostion the local one, both of the left
    // bone.
    EXPECT_EQ(group->ConnectData[0].lastPotion, eyeL->transform().Position());
    EXPECT_EQ(group->ConnectData[0].lastLocalPostion, eyeL->transform().localPosition);
    EXPECT_TRUE(group->ConnectData[1].isFistUpdate);
}

TEST_F(MeshControlTest, ABadSnapshotChangesNoBoneAndKeepsTheLoadedRecords) {
    control->CloneToLocal(snapshot.string());
    const std::string good = ReadAll(snapshot);
    // Loads a good set of records first, so that the failing resets below have something to
    // preserve.
    control->reset();
    const auto loaded = control->localBoneData.size();
    Disturb();
    const auto disturbed = Poses();
    // Swaps one line of the good text and keeps the others. The cases replace index 4, the last
    // line, so a reset that applied records while reading would already have moved four bones
    // before meeting the fault.
    auto replaceLine = [&](size_t index, const std::string& with) {
        std::stringstream in(good);
        std::string out, line;
        for (size_t i = 0; std::getline(in, line); ++i) out += (i == index ? with : line) + "\n";
        return out;
    };
    struct Case {
        const char* what;
        std::string text;  // empty: no file
    };
    const std::vector<Case> cases = {
        {"no file", ""},
        {"three fields", replaceLine(4, "eye_r|(0,0,0)|(1,1,1)")},
        {"unreadable number", replaceLine(4, "eye_r|(1,x,3)|(1,1,1)|(0,0,0,1)")},
        {"short quaternion", replaceLine(4, "eye_r|(1,2,3)|(1,1,1)|(0,0,1)")},
        {"a name twice", replaceLine(4, "jaw|(1,2,3)|(1,1,1)|(0,0,0,1)")},
        {"a bone the file lacks", replaceLine(4, "nose|(1,2,3)|(1,1,1)|(0,0,0,1)")},
    };
    for (const auto& c : cases) {
        // Removing the file first lets the empty text stand for a missing snapshot.
        fs::remove(snapshot);
        if (!c.text.empty()) WriteAll(snapshot, c.text);
        EXPECT_THROW(control->reset(), std::runtime_error) << c.what;
        ExpectPoses(Poses(), disturbed, 0);
        EXPECT_EQ(control->localBoneData.size(), loaded) << c.what;
        EXPECT_EQ(control->localBoneData.count("nose"), 0u) << c.what;
    }
    // Fields after the fourth are ignored.
    WriteAll(snapshot, replaceLine(4, "eye_r|(1,2,3)|(1,1,1)|(0,0,0,1)|extra"));
    control->reset();
    // Whole numbers are accepted as well, although CloneToLocal writes four decimals.
    EXPECT_EQ(eyeR->transform().localPosition, glm::vec3(1, 2, 3));
}

TEST_F(MeshControlTest, ConnectedPairsFollowTheirLeadingBone) {
    // The reset fills localBoneData, which UpdataConnectBone consults for the bones of each pair.
    control->CloneToLocal(snapshot.string());
    control->reset();
    auto group = control->GetModifyTypeGroup("eyes", "big");
    auto other = control->GetModifyTypeGroup("eyes", "small");
    group->ConnectData = {Pair(eyeL, eyeR, ConnectType::LOCAL), Pair(jaw, nullptr, ConnectType::LOCAL),
                          Pair(eyeL, lidL, ConnectType::Scale)};
    other->ConnectData = {Pair(jaw, eyeR, ConnectType::Scale)};
    auto& ed = control->EditorData[0];

    const glm::vec3 rightStart = eyeR->transform().Position();
    // The index counts from 1: with two type groups, 1 picks modifys[0], while 0, 3 and -1 pick
    // nothing. The left scale of 2 would show on lid_l if a pair acted.
    for (int index : {0, 3, -1}) {
        ed.index = index;
        eyeL->transform().localScale = {2, 2, 2};
        control->UpdataConnectBone();
        EXPECT_EQ(lidL->transform().localScale, glm::vec3(1)) << "index " << index << " is no type group";
    }
    ed.index = 1;
    control->UpdataConnectBone();
    EXPECT_EQ(lidL->transform().localScale, glm::vec3(2));
    EXPECT_EQ(eyeR->transform().localScale, glm::vec3(1)) << "the other type group does not act";
    const glm::vec3 first = eyeL->transform().Position();
    EXPECT_EQ(group->ConnectData[0].lastPotion, first);

    // A shift of 0.005 is too small to act on. The recorded position stays put, so small shifts
    // add up instead of being lost.
    eyeL->transform().localPosition.x += 0.005f;
    control->UpdataConnectBone();
    EXPECT_EQ(eyeR->transform().Position(), rightStart);
    EXPECT_EQ(group->ConnectData[0].lastPotion, first) << "the recorded positions stay";

    // Measured from the recorded position the shift is now 0.005 + 0.006 = 0.011, which is enough.
    // The right bone takes the left one's world position with x negated, and the new position is
    // recorded.
    eyeL->transform().localPosition.x += 0.006f;
    control->UpdataConnectBone();
    const glm::vec3 now = eyeL->transform().Position();
    const glm::vec3 mirrored = eyeR->transform().Position();
    EXPECT_NEAR(mirrored.x, -now.x, 1e-6f);
    EXPECT_NEAR(mirrored.y, now.y, 1e-6f);
    EXPECT_NEAR(mirrored.z, now.z, 1e-6f);
    EXPECT_EQ(group->ConnectData[0].lastPotion, now);
    EXPECT_EQ(group->ConnectData[0].lastLocalPostion, eyeL->transform().localPosition);

    // A bone the snapshot does not know: the pairs before it keep their changes.
    auto stranger = Node("stranger", root, {});
    // The eye_l to lid_l scale pair stands before the added one, so lid_l has already become 3
    // when the unknown bone raises the error.
    eyeL->transform().localScale = {3, 3, 3};
    group->ConnectData.push_back(Pair(stranger, eyeR, ConnectType::Scale));
    try {
        control->UpdataConnectBone();
        ADD_FAILURE() << "a bone outside the snapshot was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("stranger"), std::string::npos) << e.what();
    }
    EXPECT_EQ(lidL->transform().localScale, glm::vec3(3));
    EXPECT_EQ(eyeR->transform().localScale, glm::vec3(1));
    // An exception escaping the test body counts as a failure, so this bare call checks that
    // UpdateBones completes.
    control->UpdateBones();
}

}  // namespace

namespace {

TEST(FaceAidTemplates, TheFaceAidsTakeTheirBonesFromTheTemplate) {
    testsupport::HostDriver d{"face-aid-templates"};
    // The component types are registered before the template is built, since the template refers
    // to them by name.
    LMPhysics::RegisterCharacterComponents(d.Host().Registry());
    // References are paths relative to the head, such as "face/eye_l", and point at children
    // declared in the same template. Each must end up as the very object that FindChild returns
    // for that path.
    auto head = d.Host().InstantiateTree(nlohmann::json::parse(R"({
        "name": "Head",
        "components": [{"type": "MeshControl", "RootBone": {"ref": "face"}},
                       {"type": "HeadBlendShapeTool", "LeftEye": {"ref": "face/eye_l"},
                        "rightEye": {"ref": "face/eye_r"}}],
        "children": [{"name": "face", "children": [{"name": "eye_l"}, {"name": "eye_r"}]}]})"));
    ASSERT_TRUE(head);
    auto control = head->GetComponent<MeshControl>();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->RootBone.get(), head->FindChild("face"));
    auto tool = head->GetComponent<LMPhysics::HeadBlendShapeTool>();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->LeftEye.get(), head->FindChild("face/eye_l"));
    EXPECT_EQ(tool->rightEye.get(), head->FindChild("face/eye_r"));
}

}  // namespace
