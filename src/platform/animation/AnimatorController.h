#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationClip.h"
#include "platform/host/Asset.h"

namespace host {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
    std::string name;
    int nameHash = 0;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct TransitionCondition {
    int parameter = 0;  // index into the controller's parameters
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;  // the parameter's
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct StateTransition {
    int from = -1;  // state index; -1 for any state
    int to = 0;
    bool hasExitTime = false;
    float exitTime = 1;  // normalized
    std::vector<TransitionCondition> conditions;
};

struct BehaviourEntry {
    std::string typeName;
    nlohmann::json fields = nlohmann::json::object();
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    int fullPathHash = 0;
    std::string clip;  // clip name, empty for a state without motion
    float speed = 1;
    std::vector<BehaviourEntry> behaviours;
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<StateTransition> transitions;
    // By state: the indices of the transitions that may leave it (its own
    // and those from any state), in the asset's order.
    std::vector<std::vector<int>> transitionsFrom;
    // -1 when the layer has no state of that hash.
    int FindState(int nameOrFullPathHash) const;
};

// A ".controller" asset (JSON):
//   {"parameters": [{"name", "type": "float"|"int"|"bool"|"trigger", "default"}],
//    "clips": [clip definitions],
//    "layers": [{"name", "weight", "default": state name,
//                "states": [{"name", "clip", "speed",
//                            "behaviours": [{"type", "fields"}]}],
//                "transitions": [{"from": state name (absent: any state), "to",
//                                 "exitTime", "conditions": [{"parameter",
//                                 "mode": "if"|"ifnot"|"greater"|"less"|"equals"|"notequal",
//                                 "threshold"}]}]}]}
class AnimatorController : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::AnimatorController;
    AnimatorController(std::string name, std::string path) : Asset(std::move(name), std::move(path)) {}
    AssetKind Kind() const override { return StaticKind; }

    // Throws std::runtime_error naming the entry for bytes that do not make
    // a sound controller (repeated or unknown names, negative lengths,
    // transitions to missing states, too many entries).
    static std::shared_ptr<AnimatorController> Read(const std::string& path, const std::string& bytes);
    static std::shared_ptr<AnimatorController> FromJson(const std::string& path,
                                                        const nlohmann::json& document);

    const std::vector<AnimatorControllerParameter>& Parameters() const { return m_parameters; }
    const std::vector<AnimatorLayer>& Layers() const { return m_layers; }
    const std::vector<ClipPtr>& Clips() const { return m_clips; }
    ClipPtr FindClip(const std::string& name) const;
    // -1 when unknown.
    int FindParameter(int nameHash) const;

private:
    std::vector<AnimatorControllerParameter> m_parameters;
    std::vector<AnimatorLayer> m_layers;
    std::vector<ClipPtr> m_clips;
};

// The fixed name hash states and parameters are looked up by (the same in
// every run and on every machine).
int AnimatorStringToHash(const std::string& name);

}  // namespace host
