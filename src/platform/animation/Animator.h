#pragma once
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationDriven.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/animation/StateMachineBehaviour.h"

namespace host {

struct AnimatorStateInfo {
    int layer = 0;
    std::string name;
    std::string layerName;
    int shortNameHash = 0;
    int fullPathHash = 0;
    // Time in the state over the clip's length; past 1 once a clip that does
    // not loop has finished, counting the loops of one that does.
    float normalizedTime = 0;
    float length = 0;
    float speed = 1;
    bool loop = false;
    // True for the state's own name or its full path "<layer name>.<state>".
    bool IsName(const std::string& stateName) const;
};

struct AnimatorClipInfo {
    ClipPtr clip;
    float weight = 1;
};

// Runs a controller's state machines: parameters, instant transitions on
// conditions or exit time, state behaviours and clip events. Advanced in the
// animation phase by scaled time times `speed`, or by the caller through
// Update. Template fields: "controller" (entry path of a ".controller" or
// ".overrideController"), "overrideController", "speed".
class Animator : public AnimationDriven {
public:
    static constexpr float KeepTime = -std::numeric_limits<float>::infinity();

    Animator();
    ~Animator() override;

    // The controller the states come from (an override's base); null when none.
    std::shared_ptr<AnimatorController> Controller() const { return m_controller; }
    std::shared_ptr<AnimatorOverrideController> OverrideController() const { return m_override; }
    void SetController(std::shared_ptr<AnimatorController> controller);
    void SetOverrideController(std::shared_ptr<AnimatorOverrideController> controller);

    float speed = 1;

    // Asks for `state` on `layer` (-1: the first layer that has it) at
    // `normalizedTime` (KeepTime: 0, or the current time when the state is
    // already playing); it takes effect at the next animation phase or
    // Update. An unknown state or layer logs an error and changes nothing.
    bool Play(const std::string& state, int layer = -1, float normalizedTime = KeepTime);
    bool Play(int stateHash, int layer = -1, float normalizedTime = KeepTime);
    // The same, with the state's time running backward (towards 0, where a
    // clip that does not loop stops) until the layer enters another state,
    // which runs forward again. Exit-time transitions wait for forward time:
    // a clip played backward from its end would otherwise leave at once.
    // The animator's `speed` is left alone, so it still scales both ways.
    bool PlayBackward(const std::string& state, int layer = -1, float normalizedTime = KeepTime);
    // Applies what is pending and advances by `dt` seconds (times `speed`).
    void Update(float dt);

    // Unknown names or hashes warn and change nothing.
    void SetTrigger(const std::string& name);
    void SetTrigger(int hash);
    void ResetTrigger(const std::string& name);
    void ResetTrigger(int hash);
    void SetBool(const std::string& name, bool value);
    void SetBool(int hash, bool value);
    void SetInteger(const std::string& name, int value);
    void SetInteger(int hash, int value);
    void SetFloat(const std::string& name, float value);
    void SetFloat(int hash, float value);
    bool GetBool(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    std::vector<AnimatorControllerParameter> Parameters() const;
    int ParameterCount() const { return static_cast<int>(m_values.size()); }
    static int StringToHash(const std::string& name) { return AnimatorStringToHash(name); }

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    // Every clip of the controller, overrides applied.
    std::vector<ClipPtr> AnimationClips() const;
    int LayerCount() const { return static_cast<int>(m_layers.size()); }
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(const std::string& name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // This animator's instance of a behaviour type on any state; null when none.
    template <class T>
    T* GetBehaviour() const {
        for (auto& layer : m_layers)
            for (auto& state : layer.behaviours)
                for (auto& b : state)
                    if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

    void Advance(double dt) override;
    nlohmann::json DumpState() const override;
    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerRun {
        int state = -1;
        double time = 0;  // seconds in the state's clip
        ClipPtr clip;
        int clipVersion = -1;
        // Copied from the state and its clip, so a frame reads one place.
        float length = 0;
        float stateSpeed = 1;
        bool loops = false;
        bool hasEvents = false;
        float weight = 1;
        int pendingState = -1;
        float pendingTime = 0;
        bool pendingBackward = false;
        bool backward = false;  // the current state's time runs towards 0
        std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // by state
    };

    bool PlayHash(int stateHash, const std::string& shown, int layer, float normalizedTime, bool backward);
    void Bind();
    void DropBehaviours();
    void Step(double dt);
    void Enter(int layer, int state, float normalizedTime);
    // False when a behaviour rebound the animator, which ends the step.
    bool NotifyState(int layer, int state, bool enter);
    void RefreshClip(LayerRun& run, const AnimatorState& state);
    void AdvanceTime(int layer, double delta);
    void FireEvents(const AnimationClip& clip, double from, double to);
    bool TakeTransition(int layer);
    bool Holds(const TransitionCondition& condition) const;
    int ParameterIndex(int hash, const std::string& shown) const;
    void SetValue(int hash, const std::string& shown, AnimatorControllerParameterType type, Value value);
    AnimatorStateInfo InfoOf(int layer, int state) const;

    std::shared_ptr<AnimatorController> m_controller;
    std::shared_ptr<AnimatorOverrideController> m_override;
    std::vector<Value> m_values;
    std::vector<LayerRun> m_layers;
    std::vector<LayerRun> m_dropped;  // dropped while behaviours ran; freed after
    int m_notifying = 0;
    int m_generation = 0;  // grows whenever the layers are rebuilt or dropped
};

}  // namespace host
