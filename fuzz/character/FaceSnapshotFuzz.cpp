// The face-bone snapshot file as reset() reads it. Reading either throws or
// answers one record per distinct name, each read back from the line's
// fields; a reset that throws leaves every bone's pose as it was, one that
// succeeds gives every bone its record.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>

#include "character/MeshControl.h"
#include "framework/PathTool.h"
#include "platform/host/Host.h"

namespace {

// A trap, unlike an exception, cannot be swallowed by the catch blocks below.
void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Compares exactly, without tolerance, because a pose nobody wrote to must be equal, not merely
// close.
bool Same(const host::Transform& a, const host::Transform& b) {
    return a.localPosition == b.localPosition && a.localScale == b.localScale &&
           a.localRotation == b.localRotation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes);
        try {
            auto records = LMPhysics::MeshControl::ReadSnapshot(in, "fuzz");
            for (const auto& [name, record] : records) {
                Check(record.name == name);
                // A separator left inside a name would mean the line was split wrongly.
                Check(name.find('|') == std::string::npos && name.find('\n') == std::string::npos);
            }
        } catch (const std::runtime_error&) {
        }
    }

    namespace fs = std::filesystem;
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const fs::path folder =
        fs::temp_directory_path() / ("face-snapshot-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(folder / "FaceDiy" / "EditorResources");
    FrameWork::PathTool::m_AssetAppPath = folder.string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // reset() opens it.
    std::ofstream(folder / "FaceDiy" / "EditorResources" / "facelocal.csv", std::ios::binary) << bytes;

    host::Host h;
    auto root = h.CreateObject("jaw");
    auto child = h.CreateObject("lip", root.get());
    // A position other than zero, so a bone wrongly set to defaults shows up.
    child->transform().localPosition = {0.25f, 0.5f, 0};
    // Stands outside the jaw's tree and keeps the lip's starting pose for the comparison after a
    // throw.
    auto reference = h.CreateObject("reference");
    reference->transform().localPosition = child->transform().localPosition;
    auto control = root->AddComponent<LMPhysics::MeshControl>();
    control->RootBone = root;
    try {
        control->reset();
        // A file with a record for "jaw" but none for "lip" must therefore throw.
        Check(control->localBoneData.count("jaw") == 1 && control->localBoneData.count("lip") == 1);
        Check(child->transform().localPosition == control->localBoneData.at("lip").localPosition);
    } catch (const std::runtime_error&) {
        // A failed reset may not leave some of the records behind.
        Check(control->localBoneData.empty());
        Check(Same(child->transform(), reference->transform()));
        Check(root->transform().localPosition == glm::vec3(0));
    }
    return 0;
}
