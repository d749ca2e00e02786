#pragma once
#include <nlohmann/json.hpp>

namespace host {
class SceneObject;
}

namespace uikit {

struct DumpOptions {
    // Every widget's vertices and UVs too.
    bool vertices = false;
};

// What a control implements to add its own state to its dump entry.
class UIDumpSource {
public:
    virtual ~UIDumpSource() = default;
    virtual void DumpInto(nlohmann::ordered_json& out) const = 0;
};

// The UI tree under `root` as JSON in a fixed key order: per object its
// path, active flags and layer; per toolkit component its state; per panel
// its draw calls.
nlohmann::ordered_json Dump(const host::SceneObject& root, const DumpOptions& options = {});

}  // namespace uikit
