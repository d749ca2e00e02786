/*
 * Turns a JSON controller document into an AnimatorController, replacing names with indices and
 * hashes along the way. FromJson reads clips first, then parameters, then layers, because states
 * look up clips and conditions look up parameters. Within a layer the states come before the
 * default state and the transitions, which refer to them by position. A document that breaks a
 * rule goes to jsonread::Fail with the path, and the code after each check relies on that call not
 * returning. The lookups at the end serve both this reading and later callers.
 */
#include "platform/animation/AnimatorController.h"

#include <map>
#include <set>

#include "platform/graphics/JsonRead.h"

namespace host {

namespace {

// Downloaded controllers stay small; a larger claim is damage, not content.
constexpr size_t MaxEntries = 4096;

// Treats a missing key as an empty list, so callers can loop without testing for it. The result is
// a reference, either to the static empty array or into `object` itself, so the document must
// outlive the loop over it.
const nlohmann::json& ArrayOf(const nlohmann::json& object, const char* key, const std::string& entry) {
    static const nlohmann::json empty = nlohmann::json::array();
    auto it = object.find(key);
    if (it == object.end()) return empty;
    if (!it->is_array()) jsonread::Fail(entry, std::string("'") + key + "' must be an array");
    // The limit is inclusive: 4096 entries pass and 4097 fail. It applies to one array at a time,
    // not to the document's total.
    if (it->size() > MaxEntries) jsonread::Fail(entry, std::string("'") + key + "' holds too many entries");
    return *it;
}

// Also checks that the entry is an object, so callers run it first and can then use find and value
// on the same entry.
std::string NameOf(const nlohmann::json& object, const std::string& entry, const char* what) {
    if (!object.is_object()) jsonread::Fail(entry, std::string("a ") + what + " must be an object");
    auto it = object.find("name");
    if (it == object.end()) jsonread::Fail(entry, std::string("a ") + what + " has no 'name'");
    auto name = jsonread::String(*it, entry, "name");
    if (name.empty()) jsonread::Fail(entry, std::string("a ") + what + " has an empty name");
    return name;
}

// Relies on NameOf having established that `p` is an object. The type must be known before the
// default is read, since it decides which default field is filled and which JSON kind is accepted.
AnimatorControllerParameter ReadParameter(const nlohmann::json& p, const std::string& entry) {
    AnimatorControllerParameter out;
    out.name = NameOf(p, entry, "parameter");
    out.nameHash = AnimatorStringToHash(out.name);
    static const std::map<std::string, AnimatorControllerParameterType> types = {
        {"float", AnimatorControllerParameterType::Float},
        {"int", AnimatorControllerParameterType::Int},
        {"bool", AnimatorControllerParameterType::Bool},
        {"trigger", AnimatorControllerParameterType::Trigger}};
    // An absent type means float; a type that is present must match one of the four lower-case
    // names exactly.
    auto type = jsonread::String(p.value("type", nlohmann::json("float")), entry, "type");
    auto found = types.find(type);
    if (found == types.end()) jsonread::Fail(entry, "the parameter '" + out.name + "' has an unknown type");
    out.type = found->second;
    auto def = p.find("default");
    if (def == p.end()) return out;
    switch (out.type) {
        case AnimatorControllerParameterType::Float:
            out.defaultFloat = jsonread::Float(*def, entry, "default");
            break;
        case AnimatorControllerParameterType::Int:
            // The range is checked on the wider integer before the cast, so the narrowing cannot
            // change the value.
            out.defaultInt =
                static_cast<int>(jsonread::Integer(*def, entry, "default", INT32_MIN, INT32_MAX));
            break;
        case AnimatorControllerParameterType::Bool:
        // A trigger keeps its default in the same boolean field as a bool parameter.
        case AnimatorControllerParameterType::Trigger:
            if (!def->is_boolean()) jsonread::Fail(entry, "'default' must be true or false");
            out.defaultBool = def->get<bool>();
            break;
    }
    return out;
}

// Returns the position in layer.states, or -1. Transitions and the default state store that
// position, so states must not be reordered or removed once these have been resolved.
int StateByName(const AnimatorLayer& layer, const std::string& name) {
    for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Delivers the position through `index` and returns the name. The key must be present, because
// at() throws its own error without the path; callers test for it first.
std::string StateName(const nlohmann::json& t, const char* key, const AnimatorLayer& layer,
                      const std::string& entry, int& index) {
    auto name = jsonread::String(t.at(key), entry, key);
    index = StateByName(layer, name);
    if (index < 0)
        jsonread::Fail(entry, "a transition names the state '" + name + "', which the layer '" + layer.name +
                                  "' does not have");
    return name;
}

// Stores the parameter's index and a copy of its type, so the parameter list has to be complete
// and keep its order from here on. A missing mode means "if".
TransitionCondition ReadCondition(const nlohmann::json& c, const AnimatorController& controller,
                                  const std::string& entry) {
    if (!c.is_object()) jsonread::Fail(entry, "a condition must be an object");
    TransitionCondition out;
    auto name = jsonread::String(c.value("parameter", nlohmann::json("")), entry, "parameter");
    out.parameter = controller.FindParameter(AnimatorStringToHash(name));
    if (out.parameter < 0) jsonread::Fail(entry, "a condition names the unknown parameter '" + name + "'");
    out.type = controller.Parameters()[static_cast<size_t>(out.parameter)].type;
    static const std::map<std::string, ConditionMode> modes = {
        {"if", ConditionMode::If},           {"ifnot", ConditionMode::IfNot},
        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
        {"equals", ConditionMode::Equals},   {"notequal", ConditionMode::NotEqual}};
    auto mode = jsonread::String(c.value("mode", nlohmann::json("if")), entry, "mode");
    auto found = modes.find(mode);
    if (found == modes.end()) jsonread::Fail(entry, "a condition has the unknown mode '" + mode + "'");
    out.mode = found->second;
    if (auto it = c.find("threshold"); it != c.end())
        out.threshold = jsonread::Float(*it, entry, "threshold");
    return out;
}

}  // namespace

// The unsigned char keeps bytes above 127 from being sign-extended before the xor, and unsigned
// multiplication wraps by definition. The result is often negative: "a" gives 3826002220 unsigned,
// which becomes -468965076. A negative hash is therefore an ordinary value, not an error mark.
int AnimatorStringToHash(const std::string& name) {
    // FNV-1a: fixed, so hashes written into content or scripts stay valid.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// Accepts either hash, testing both on each state in order, so the first state that matches wins;
// -1 when none does.
int AnimatorLayer::FindState(int nameOrFullPathHash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameOrFullPathHash || states[i].fullPathHash == nameOrFullPathHash)
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::Read(const std::string& path,
                                                             const std::string& bytes) {
    return FromJson(path, jsonread::Parse(bytes, path));
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const std::string& path,
                                                                 const nlohmann::json& document) {
    if (!document.is_object()) jsonread::Fail(path, "it must be a JSON object");
    auto controller = std::make_shared<AnimatorController>(AssetStem(path), path);
    controller->m_clips = ReadClips(document, path);
    std::set<std::string> names;
    for (auto& p : ArrayOf(document, "parameters", path)) {
        auto parameter = ReadParameter(p, path);
        // Insert reports false when the name is already in the set, which catches a repeat before
        // the parameter is added.
        if (!names.insert(parameter.name).second)
            jsonread::Fail(path, "the parameter '" + parameter.name + "' repeats");
        controller->m_parameters.push_back(std::move(parameter));
    }
    for (auto& l : ArrayOf(document, "layers", path)) {
        AnimatorLayer layer;
        layer.name = NameOf(l, path, "layer");
        if (auto it = l.find("weight"); it != l.end())
            layer.defaultWeight = jsonread::Float(*it, path, "weight");
        for (auto& s : ArrayOf(l, "states", path)) {
            AnimatorState state;
            state.name = NameOf(s, path, "state");
            // Checked before the state is appended, so it cannot match itself.
            if (StateByName(layer, state.name) >= 0)
                jsonread::Fail(path,
                               "the state '" + state.name + "' repeats in the layer '" + layer.name + "'");
            state.nameHash = AnimatorStringToHash(state.name);
            // The layer's name is part of the hash: state "Run" in layer "Base" hashes "Base.Run".
            // The layer name must therefore be read before its states.
            state.fullPathHash = AnimatorStringToHash(layer.name + "." + state.name);
            if (auto it = s.find("clip"); it != s.end()) {
                state.clip = jsonread::String(*it, path, "clip");
                // An empty clip name is accepted and skips the lookup, leaving a state without a
                // clip.
                if (!state.clip.empty() && !controller->FindClip(state.clip))
                    jsonread::Fail(
                        path, "the state '" + state.name + "' plays the unknown clip '" + state.clip + "'");
            }
            if (auto it = s.find("speed"); it != s.end()) state.speed = jsonread::Float(*it, path, "speed");
            for (auto& b : ArrayOf(s, "behaviours", path)) {
                if (!b.is_object()) jsonread::Fail(path, "a behaviour must be an object");
                BehaviourEntry behaviour;
                behaviour.typeName = jsonread::String(b.value("type", nlohmann::json("")), path, "type");
                if (behaviour.typeName.empty()) jsonread::Fail(path, "a behaviour has no 'type'");
                if (auto it = b.find("fields"); it != b.end()) {
                    if (!it->is_object()) jsonread::Fail(path, "'fields' must be an object");
                    behaviour.fields = *it;
                }
                state.behaviours.push_back(std::move(behaviour));
            }
            layer.states.push_back(std::move(state));
        }
        if (auto it = l.find("default"); it != l.end()) {
            auto name = jsonread::String(*it, path, "default");
            layer.defaultState = StateByName(layer, name);
            if (layer.defaultState < 0)
                jsonread::Fail(path, "the default state '" + name + "' of the layer '" + layer.name +
                                         "' does not exist");
        }
        for (auto& t : ArrayOf(l, "transitions", path)) {
            if (!t.is_object() || !t.contains("to"))
                jsonread::Fail(path, "a transition must name its 'to' state");
            StateTransition transition;
            // Without "from" the index stays as initialised; a negative value is what the indexing
            // below takes as any state.
            if (t.contains("from")) StateName(t, "from", layer, path, transition.from);
            StateName(t, "to", layer, path, transition.to);
            if (auto it = t.find("exitTime"); it != t.end()) {
                // The flag is kept apart from the time, so an explicit exitTime of 0 still counts
                // as having one.
                transition.hasExitTime = true;
                transition.exitTime = jsonread::Float(*it, path, "exitTime");
            }
            for (auto& c : ArrayOf(t, "conditions", path))
                transition.conditions.push_back(ReadCondition(c, *controller, path));
            if (!transition.hasExitTime && transition.conditions.empty())
                jsonread::Fail(path, "a transition needs conditions or an exit time");
            layer.transitions.push_back(std::move(transition));
        }
        // Lists, for each state, the transitions that can leave it, in document order. With states
        // 0 to 2, transition 0 going from 0 to 1 and transition 1 from any state to 2, the lists
        // are [0, 1], [1] and []. An explicit transition from a state to itself is kept. The lists
        // hold indices, so later changes to states or transitions would make them stale.
        layer.transitionsFrom.resize(layer.states.size());
        for (size_t s = 0; s < layer.states.size(); ++s)
            for (size_t t = 0; t < layer.transitions.size(); ++t) {
                const auto& transition = layer.transitions[t];
                // A transition from any state never re-enters the state it leads to.
                bool fits = transition.from == static_cast<int>(s) ||
                            (transition.from < 0 && transition.to != static_cast<int>(s));
                if (fits) layer.transitionsFrom[s].push_back(static_cast<int>(t));
            }
        // Runs before the layer is moved into the controller, so it is compared only with earlier
        // layers.
        for (auto& other : controller->m_layers)
            if (other.name == layer.name) jsonread::Fail(path, "the layer '" + layer.name + "' repeats");
        controller->m_layers.push_back(std::move(layer));
    }
    return controller;
}

// Returns null when no clip has the name; reading a state uses that to reject unknown clips.
ClipPtr AnimatorController::FindClip(const std::string& name) const {
    for (auto& c : m_clips)
        if (c->Name() == name) return c;
    return nullptr;
}

// The result indexes Parameters(). Only hashes are compared, so the first parameter with a
// matching hash is returned, and -1 means none.
int AnimatorController::FindParameter(int nameHash) const {
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].nameHash == nameHash) return static_cast<int>(i);
    return -1;
}

}  // namespace host
