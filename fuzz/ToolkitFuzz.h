// What the fuzz targets of the UI toolkit and the views built on it share:
// the input read as one JSON object, a host with the modules toolkit
// templates stand on, the template tree built from the input, and a check
// that stops the run where a fault shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationModule.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UikitModule.h"

namespace fuzzkit {

inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

template <class T>
std::vector<std::shared_ptr<T>> All(host::SceneObject& root) {
    std::vector<std::shared_ptr<T>> out;
    root.GetComponentsInChildren<T>(out, true);
    return out;
}

// A count the input may give, held within its range; a field that is missing
// or no number counts as the fallback (reading it as a number would throw).
inline int Count(const nlohmann::json& doc, const char* key, int fallback, int lo, int hi) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number()) return fallback;
    const double v = it->get<double>();
    return v < lo ? lo : v > hi ? hi : static_cast<int>(v);
}

inline std::string Text(const nlohmann::json& doc, const char* key) {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// False for bytes that are no JSON object: those say nothing of the toolkit.
inline bool ParseObject(const uint8_t* data, size_t size, nlohmann::json& doc) {
    doc = nlohmann::json::parse(data, data + size, nullptr, false);
    return !doc.is_discarded() && doc.is_object();
}

inline void InstallToolkit(host::Host& h) {
    host::GraphicsModule::Install(h);
    host::PhysicsModule::Install(h);
    host::AnimationModule::Install(h);
    uikit::Install(h);
}

// Builds the input's "tree"; false when the host refuses the template, which
// is the refusal it owes bad fields. A build that succeeds must give a root.
inline bool BuildTree(host::Host& h, const nlohmann::json& doc, host::ObjectPtr& root) {
    try {
        root = h.InstantiateTree(doc.value("tree", nlohmann::json::object()));
    } catch (const std::exception&) {
        return false;
    }
    Check(root != nullptr);
    return true;
}

}  // namespace fuzzkit
