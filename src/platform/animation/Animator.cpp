/*
 * Plays the state machines of an AnimatorController, one state per layer, and tells behaviours and
 * event receivers what happens. Play only notes a request; Step carries it out, and for each layer
 * in turn enters a pending or default state, moves the time, fires the clip's events and then
 * tries the transitions. Bind builds the run data parallel to the controller's layers, states and
 * parameters, so one index serves both sides. Callbacks may replace the controller at any point,
 * so m_generation changes with each drop and code that has called out compares it before it
 * touches a layer again.
 */
#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/graphics/AssetFields.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/JsonFields.h"
#include "platform/host/Host.h"

namespace host {

namespace {

// One frame never replays a looping clip's events more often than this,
// however short the clip or long the step.
constexpr long long MaxPassesPerStep = 1000;

}  // namespace

// Accepts the bare state name or the full path, since both are compared by hash.
bool AnimatorStateInfo::IsName(const std::string& stateName) const {
    int hash = AnimatorStringToHash(stateName);
    return hash == shortNameHash || hash == fullPathHash;
}

Animator::Animator() : AnimationDriven(Order::Animator) {}

Animator::~Animator() {
    // After OnDestroy the layers are already empty, so the behaviours are not told twice.
    DropBehaviours();
}

// Starts afresh: the override goes, parameters return to their defaults and the layers are
// rebuilt, even if the same controller is passed again.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    m_override.reset();
    m_controller = std::move(controller);
    Bind();
}

void Animator::SetOverrideController(std::shared_ptr<AnimatorOverrideController> controller) {
    // Same base: the states keep running and only the clips change.
    if (controller && m_controller && controller->Base() == m_controller && !m_layers.empty()) {
        m_override = std::move(controller);
        const auto& layers = m_controller->Layers();
        for (size_t l = 0; l < m_layers.size(); ++l) {
            auto& run = m_layers[l];
            // Two overrides may well have equal version numbers, so -1 forces RefreshClip to look
            // the clip up again. The layer keeps its clip time: at 1 in a clip of length 2, a
            // replacement of length 4 moves the normalized time from 0.5 to 0.25.
            run.clipVersion = -1;
            if (run.state >= 0) RefreshClip(run, layers[l].states[static_cast<size_t>(run.state)]);
        }
        return;
    }
    m_override = std::move(controller);
    // The override supplies the base controller, and a null override leaves the animator with no
    // controller at all.
    m_controller = m_override ? m_override->Base() : nullptr;
    Bind();
}

void Animator::DropBehaviours() {
    // Tells any Step or NotifyState further up the stack that the layers it was using are gone.
    ++m_generation;
    // The layers are moved out before any behaviour is called, so an OnDestroy that calls back
    // into the animator finds no layers and cannot drop the same ones again.
    auto layers = std::move(m_layers);
    m_layers.clear();
    for (auto& layer : layers)
        for (auto& state : layer.behaviours)
            for (auto& b : state) {
                auto* behaviour = b.get();
                if (auto* h = Host::CurrentOrNull())
                    h->Guard(this, [behaviour] { behaviour->OnDestroy(); });
                else
                    behaviour->OnDestroy();
            }
    // NotifyState may be running a method of one of these behaviours through a raw pointer. They
    // are parked in m_dropped until the outermost notification ends; otherwise they are freed on
    // return.
    if (m_notifying > 0)
        for (auto& layer : layers) m_dropped.push_back(std::move(layer));
}

// Creates the parameter values and behaviours for the current controller but enters no state; that
// is left to Step.
void Animator::Bind() {
    DropBehaviours();
    m_values.clear();
    if (!m_controller) return;
    // Values are stored in the order of the controller's parameters, so the index from
    // FindParameter also serves for m_values.
    for (auto& p : m_controller->Parameters())
        m_values.push_back(Value{p.defaultFloat, p.defaultInt, p.defaultBool});
    for (auto& layer : m_controller->Layers()) {
        LayerRun run;
        run.weight = layer.defaultWeight;
        for (auto& state : layer.states) {
            std::vector<std::unique_ptr<StateMachineBehaviour>> made;
            for (auto& entry : state.behaviours) {
                auto behaviour = StateMachineBehaviour::Create(entry.typeName);
                if (!behaviour) {
                    if (auto* h = Host::CurrentOrNull())
                        h->Log(LogType::Error, "The state '" + state.name +
                                                   "' names the unknown behaviour type '" + entry.typeName +
                                                   "'.");
                    // An unknown type is logged and skipped, and the state's other behaviours are
                    // still made.
                    continue;
                }
                behaviour->ReadFields(entry.fields);
                made.push_back(std::move(behaviour));
            }
            // Added even when empty, so that the position in this list equals the state's index.
            run.behaviours.push_back(std::move(made));
        }
        m_layers.push_back(std::move(run));
    }
}

bool Animator::Play(const std::string& state, int layer, float normalizedTime) {
    return PlayHash(AnimatorStringToHash(state), state, layer, normalizedTime, false);
}

bool Animator::Play(int stateHash, int layer, float normalizedTime) {
    return PlayHash(stateHash, std::to_string(stateHash), layer, normalizedTime, false);
}

bool Animator::PlayBackward(const std::string& state, int layer, float normalizedTime) {
    return PlayHash(AnimatorStringToHash(state), state, layer, normalizedTime, true);
}

// Finds the state and leaves a request for the next Step; no callback runs here. A later call
// before that step replaces the request. A non-finite time asks to keep the current position.
bool Animator::PlayHash(int stateHash, const std::string& shown, int layer, float normalizedTime,
                        bool backward) {
    int found = -1;
    int at = layer;
    if (m_controller) {
        auto& layers = m_controller->Layers();
        if (layer < 0) {
            // A negative layer means a search from layer 0 upwards, and the first layer that has
            // the state wins.
            for (size_t l = 0; l < layers.size() && found < 0; ++l) {
                found = layers[l].FindState(stateHash);
                at = static_cast<int>(l);
            }
        } else if (layer < static_cast<int>(layers.size())) {
            found = layers[static_cast<size_t>(layer)].FindState(stateHash);
        }
    }
    if (found < 0) {
        if (auto* h = Host::CurrentOrNull())
            h->Log(LogType::Error, "Failed to play the state '" + shown + "' on layer " +
                                       std::to_string(layer) + ": no such state.");
        return false;
    }
    auto& layers = m_controller->Layers();
    auto& run = m_layers[static_cast<size_t>(at)];
    run.pendingState = found;
    run.pendingTime = normalizedTime;
    run.pendingBackward = backward;
    AnimationRecord(
        "animator.play", *this,
        layers[static_cast<size_t>(at)].states[static_cast<size_t>(found)].name + " " + std::to_string(at) +
            " " + (std::isfinite(normalizedTime) ? std::to_string(normalizedTime) : std::string("keep")) +
            (backward ? " backward" : ""));
    return true;
}

// Steps this animator directly, outside the phase. The animator's own speed is applied here as it
// is in Advance.
void Animator::Update(float dt) {
    Step(static_cast<double>(dt) * speed);
}

void Animator::Advance(double dt) {
    Step(dt * speed);
}

void Animator::Step(double delta) {
    if (!m_controller) return;
    // Behaviours and event receivers may swap or drop the controller; the
    // step ends there, since the layers it walked are gone.
    const int generation = m_generation;
    for (size_t l = 0; l < m_layers.size(); ++l) {
        if (m_controller->Layers()[l].states.empty()) continue;
        int layer = static_cast<int>(l);
        auto& run = m_layers[l];
        if (run.pendingState >= 0) {
            int state = run.pendingState;
            float at = run.pendingTime;
            // Cleared before Enter, so a Play made by a behaviour during the change survives as
            // the request for the next step.
            run.pendingState = -1;
            // Keeping the position makes sense only within the same state; a move to another one
            // starts at 0.
            if (!std::isfinite(at))
                at = state == run.state ? GetCurrentAnimatorStateInfo(layer).normalizedTime : 0.0f;
            // Read ahead of Enter, because a Play from a callback could overwrite it, and applied
            // afterwards because Enter resets the direction to forward.
            const bool backward = run.pendingBackward;
            Enter(layer, state, at);
            if (generation != m_generation) return;
            m_layers[l].backward = backward;
        } else if (run.state < 0) {
            Enter(layer, m_controller->Layers()[l].defaultState, 0);
        }
        if (generation != m_generation) return;
        // With a delta of 0, for example at speed 0, time stands still but the transitions below
        // are still tested.
        if (delta != 0) AdvanceTime(layer, delta);
        if (generation != m_generation) return;
        // At most one transition per layer and step, so a chain of states with no conditions takes
        // one step for each link.
        TakeTransition(layer);
        if (generation != m_generation) return;
    }
}

// Copies what the step needs from the clip and state into the run, and looks them up again only
// when the override's version has changed. Version 0 stands for no override; callers set -1 to
// force the lookup.
void Animator::RefreshClip(LayerRun& run, const AnimatorState& state) {
    int version = m_override ? m_override->Version() : 0;
    if (run.clipVersion == version) return;
    run.clipVersion = version;
    if (state.clip.empty())
        run.clip.reset();
    else
        run.clip = m_override ? m_override->Get(state.clip) : m_controller->FindClip(state.clip);
    run.length = run.clip ? run.clip->Length() : 0.0f;
    // A looping clip of length 0 counts as not looping, since the event code divides by the length
    // of a looping one.
    run.loops = run.clip && run.clip->IsLooping() && run.length > 0;
    run.hasEvents = run.clip && !run.clip->Events().empty();
    run.stateSpeed = state.speed;
}

// Returns false when a callback has replaced or dropped the controller, in which case the caller
// must not go on with the layer.
bool Animator::NotifyState(int layer, int state, bool enter) {
    const int generation = m_generation;
    auto info = InfoOf(layer, state);
    // Pointers, not the lists: a behaviour may give the animator another
    // controller, whose drop keeps the old instances alive until this ends.
    std::vector<StateMachineBehaviour*> targets;
    for (auto& b : m_layers[static_cast<size_t>(layer)].behaviours[static_cast<size_t>(state)])
        targets.push_back(b.get());
    ++m_notifying;
    for (auto* behaviour : targets) {
        Host::Current().Guard(this, [&] {
            if (enter)
                behaviour->OnStateEnter(*this, info, layer);
            else
                behaviour->OnStateExit(*this, info, layer);
        });
        // The remaining behaviours belong to a controller that is no longer in use, so they are
        // not notified.
        if (generation != m_generation) break;
    }
    // Notifications can nest, and an outer one may still be inside a dropped behaviour, so only
    // the last to finish frees them.
    if (--m_notifying == 0) m_dropped.clear();
    return generation == m_generation;
}

// Tells the old state's behaviours that it ends, switches, then tells the new state's. Entering
// the state that is already current goes through the same exit and entry.
void Animator::Enter(int layer, int state, float normalizedTime) {
    if (m_layers[static_cast<size_t>(layer)].state >= 0 &&
        !NotifyState(layer, m_layers[static_cast<size_t>(layer)].state, false))
        return;
    // Fetched only after the exit callbacks, as they may have replaced m_layers.
    auto& run = m_layers[static_cast<size_t>(layer)];
    run.state = state;
    run.backward = false;
    run.clipVersion = -1;
    RefreshClip(run, m_controller->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)]);
    // Needs the length RefreshClip has just set: a normalized 0.5 in a clip of length 2 becomes
    // time 1. Without a clip the time is 0.
    run.time = static_cast<double>(normalizedTime) * run.length;
    NotifyState(layer, state, true);
}

void Animator::AdvanceTime(int layer, double delta) {
    auto& run = m_layers[static_cast<size_t>(layer)];
    // Only an override can change the clip of a state that is already running; otherwise the clip
    // taken in Enter stays right.
    if (m_override)
        RefreshClip(
            run, m_controller->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(run.state)]);
    double from = run.time;
    double to = from + delta * run.stateSpeed * (run.backward ? -1.0 : 1.0);
    // Backward play of a clip that doesn't loop stops at its start, while a looping one runs on
    // into negative time. Nothing stops the time at the end of the clip, so the normalized time
    // can pass 1.
    if (to < 0 && !run.loops) to = 0;
    run.time = to;
    // This must stay the last use of `run`, since a receiver may replace the layers.
    if (run.hasEvents && to != from) FireEvents(*run.clip, from, to);
}

void Animator::FireEvents(const AnimationClip& clip, double from, double to) {
    // Held, so a receiver that destroys another one leaves nothing dangling.
    std::vector<std::pair<std::shared_ptr<Component>, AnimationEventReceiver*>> receivers;
    // Only components that are active and enabled at this moment receive the events of the step.
    if (auto* object = Object())
        for (auto& c : object->Components())
            if (auto* r = dynamic_cast<AnimationEventReceiver*>(c.get()); r && c->IsActiveAndEnabled())
                receivers.emplace_back(c, r);
    if (receivers.empty()) return;
    double length = clip.Length();
    bool loops = clip.IsLooping() && length > 0;
    bool forward = to > from;
    // Events are copied out first: a receiver may swap the controller.
    std::vector<AnimationEvent> due;
    for (auto& e : clip.Events()) {
        long long passes = 0;
        if (!loops) {
            // The step's starting point counts and its end does not, so an event on the border of
            // two steps fires once: with steps 0 to 0.5 and 0.5 to 1, an event at 0.5 belongs to
            // the second.
            passes = forward ? (from <= e.time && e.time < to) : (to < e.time && e.time <= from);
        } else if (forward) {
            // Passes k with from <= e + k*length < to.
            double first = std::ceil((from - e.time) / length);
            // For length 2, an event at 0.5 and a step from 1 to 5, first is ceil(0.25) = 1 and
            // last is ceil(2.25) - 1 = 2, so it fires twice, for times 2.5 and 4.5.
            double last = std::ceil((to - e.time) / length) - 1;
            passes =
                static_cast<long long>(std::max(0.0, std::min(last - first + 1, double(MaxPassesPerStep))));
        } else {
            // Passes k with to < e + k*length <= from.
            double first = std::floor((to - e.time) / length) + 1;
            // The same step backwards, from 5 to 1, gives first = floor(0.25) + 1 = 1 and last =
            // floor(2.25) = 2, again two passes.
            double last = std::floor((from - e.time) / length);
            passes =
                static_cast<long long>(std::max(0.0, std::min(last - first + 1, double(MaxPassesPerStep))));
        }
        for (long long k = 0; k < passes; ++k) due.push_back(e);
    }
    for (auto& e : due)
        for (auto& [component, r] : receivers)
            if (!component->IsDestroyed())
                Host::Current().Guard(this, [r = r, &e] { r->OnAnimationEvent(e); });
}

bool Animator::Holds(const TransitionCondition& c) const {
    const auto& v = m_values[static_cast<size_t>(c.parameter)];
    // Integers are compared as floats because the threshold is one. If and IfNot ignore this
    // number and read the flag, which bools and triggers share.
    float number = c.type == AnimatorControllerParameterType::Int ? static_cast<float>(v.i) : v.f;
    switch (c.mode) {
        case ConditionMode::If:
            return v.b;
        case ConditionMode::IfNot:
            return !v.b;
        case ConditionMode::Greater:
            return number > c.threshold;
        case ConditionMode::Less:
            return number < c.threshold;
        case ConditionMode::Equals:
            return number == c.threshold;
        case ConditionMode::NotEqual:
            return number != c.threshold;
    }
    return false;
}

// Takes the first transition out of the current state that fits, so the order in transitionsFrom
// is the priority. Returns whether one was taken.
bool Animator::TakeTransition(int layer) {
    auto& run = m_layers[static_cast<size_t>(layer)];
    const auto& def = m_controller->Layers()[static_cast<size_t>(layer)];
    for (int index : def.transitionsFrom[static_cast<size_t>(run.state)]) {
        const auto& t = def.transitions[static_cast<size_t>(index)];
        if (t.hasExitTime) {
            // Played backwards, a state never leaves by exit time; only transitions without one
            // can end it.
            if (run.backward) continue;
            // A state without a clip, or with one of length 0, counts as finished at once. With
            // length 2, an exit time of 0.75 is reached from time 1.5 on.
            double normalized = run.length > 0 ? run.time / run.length : 1.0;
            if (normalized < t.exitTime) continue;
        }
        // Stays true for an empty list, so a transition without conditions depends on its exit
        // time alone or is taken at once.
        bool all = true;
        for (auto& c : t.conditions) all = all && Holds(c);
        if (!all) continue;
        // Triggers are used up only once the whole transition has been accepted; one that fails on
        // another condition leaves them set. Layers share the values, so a trigger taken by a
        // lower layer is already off when a higher one is tested in the same step.
        for (auto& c : t.conditions)
            if (c.type == AnimatorControllerParameterType::Trigger)
                m_values[static_cast<size_t>(c.parameter)].b = false;
        Enter(layer, t.to, 0);
        return true;
    }
    return false;
}

// Also warns and gives -1 when there is no controller; `shown` is only the text for the warning.
int Animator::ParameterIndex(int hash, const std::string& shown) const {
    int index = m_controller ? m_controller->FindParameter(hash) : -1;
    if (index < 0) AnimationWarn("Parameter '" + shown + "' does not exist.");
    return index;
}

// A value is stored only if the controller declares the parameter with exactly this type;
// otherwise a warning is logged and nothing changes. Values set before a controller is bound are
// therefore not remembered.
void Animator::SetValue(int hash, const std::string& shown, AnimatorControllerParameterType type,
                        Value value) {
    int index = ParameterIndex(hash, shown);
    if (index < 0) return;
    if (m_controller->Parameters()[static_cast<size_t>(index)].type != type) {
        AnimationWarn("Parameter '" + shown + "' is of another type.");
        return;
    }
    m_values[static_cast<size_t>(index)] = value;
}

void Animator::SetTrigger(const std::string& name) {
    SetValue(AnimatorStringToHash(name), name, AnimatorControllerParameterType::Trigger, Value{0, 0, true});
    // Recorded whether or not SetValue accepted the trigger.
    AnimationRecord("animator.trigger", *this, name);
}
void Animator::SetTrigger(int hash) {
    SetValue(hash, std::to_string(hash), AnimatorControllerParameterType::Trigger, Value{0, 0, true});
    AnimationRecord("animator.trigger", *this, std::to_string(hash));
}
void Animator::ResetTrigger(const std::string& name) {
    SetValue(AnimatorStringToHash(name), name, AnimatorControllerParameterType::Trigger, Value{});
}
void Animator::ResetTrigger(int hash) {
    SetValue(hash, std::to_string(hash), AnimatorControllerParameterType::Trigger, Value{});
}
void Animator::SetBool(const std::string& name, bool value) {
    // Goes by way of the hash, so a warning about this parameter shows the number instead of the
    // name.
    SetBool(AnimatorStringToHash(name), value);
}
void Animator::SetBool(int hash, bool value) {
    SetValue(hash, std::to_string(hash), AnimatorControllerParameterType::Bool, Value{0, 0, value});
}
void Animator::SetInteger(const std::string& name, int value) {
    SetValue(AnimatorStringToHash(name), name, AnimatorControllerParameterType::Int, Value{0, value, false});
}
void Animator::SetInteger(int hash, int value) {
    SetValue(hash, std::to_string(hash), AnimatorControllerParameterType::Int, Value{0, value, false});
}
void Animator::SetFloat(const std::string& name, float value) {
    SetValue(AnimatorStringToHash(name), name, AnimatorControllerParameterType::Float,
             Value{value, 0, false});
}
void Animator::SetFloat(int hash, float value) {
    SetValue(hash, std::to_string(hash), AnimatorControllerParameterType::Float, Value{value, 0, false});
}

// Looks only at the flag and does not check the type, so a trigger that is still waiting reads as
// true here.
bool Animator::GetBool(const std::string& name) const {
    int index = ParameterIndex(AnimatorStringToHash(name), name);
    return index >= 0 && m_values[static_cast<size_t>(index)].b;
}
int Animator::GetInteger(const std::string& name) const {
    int index = ParameterIndex(AnimatorStringToHash(name), name);
    return index >= 0 ? m_values[static_cast<size_t>(index)].i : 0;
}
float Animator::GetFloat(const std::string& name) const {
    int index = ParameterIndex(AnimatorStringToHash(name), name);
    return index >= 0 ? m_values[static_cast<size_t>(index)].f : 0.0f;
}

std::vector<AnimatorControllerParameter> Animator::Parameters() const {
    return m_controller ? m_controller->Parameters() : std::vector<AnimatorControllerParameter>{};
}

// Answers with as much as is known: an index outside the range leaves the remaining fields at
// their defaults.
AnimatorStateInfo Animator::InfoOf(int layer, int state) const {
    AnimatorStateInfo info;
    info.layer = layer;
    if (!m_controller || layer < 0 || layer >= LayerCount()) return info;
    const auto& def = m_controller->Layers()[static_cast<size_t>(layer)];
    info.layerName = def.name;
    if (state < 0 || state >= static_cast<int>(def.states.size())) return info;
    const auto& s = def.states[static_cast<size_t>(state)];
    const auto& run = m_layers[static_cast<size_t>(layer)];
    info.name = s.name;
    info.shortNameHash = s.nameHash;
    info.fullPathHash = s.fullPathHash;
    info.speed = s.speed;
    // Length and time exist only for the state the layer is in. NotifyState therefore asks before
    // the exit callbacks while the old state is still current, and before the entry callbacks when
    // the new one already is.
    if (run.state == state && run.clip) {
        info.length = run.clip->Length();
        info.loop = run.clip->IsLooping();
        // A clip of length 0 is reported as complete, in line with the exit time test in
        // TakeTransition.
        info.normalizedTime = info.length > 0 ? static_cast<float>(run.time / info.length) : 1.0f;
    }
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    return InfoOf(layer, m_layers[static_cast<size_t>(layer)].state);
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    const auto& run = m_layers[static_cast<size_t>(layer)];
    if (run.state < 0) return {};
    const auto& s = m_controller->Layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(run.state)];
    // Asked for directly, so an override set since the last frame shows.
    ClipPtr clip =
        s.clip.empty() ? nullptr : (m_override ? m_override->Get(s.clip) : m_controller->FindClip(s.clip));
    if (!clip) return {};
    // One clip with full weight, since a layer plays a single state and does not blend.
    return {AnimatorClipInfo{clip, 1.0f}};
}

std::vector<ClipPtr> Animator::AnimationClips() const {
    // The override's own list comes first, so replaced clips appear in place of the base ones.
    if (m_override) return m_override->Clips();
    return m_controller ? m_controller->Clips() : std::vector<ClipPtr>{};
}

std::string Animator::GetLayerName(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return {};
    return m_controller->Layers()[static_cast<size_t>(layer)].name;
}

int Animator::GetLayerIndex(const std::string& name) const {
    for (int l = 0; l < LayerCount(); ++l)
        if (GetLayerName(l) == name) return l;
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0;
    return m_layers[static_cast<size_t>(layer)].weight;
}

// The weight is stored and reported but has no part in Step: a layer of weight 0 still advances,
// fires events and takes transitions.
void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= LayerCount()) return;
    m_layers[static_cast<size_t>(layer)].weight = weight;
}

nlohmann::json Animator::DumpState() const {
    auto layers = nlohmann::json::array();
    for (int l = 0; l < LayerCount(); ++l) {
        auto info = GetCurrentAnimatorStateInfo(l);
        layers.push_back({{"name", info.layerName},
                          {"state", info.name},
                          {"normalizedTime", info.normalizedTime},
                          {"backward", m_layers[static_cast<size_t>(l)].backward},
                          {"weight", GetLayerWeight(l)}});
    }
    auto parameters = nlohmann::json::object();
    if (m_controller)
        for (size_t i = 0; i < m_values.size(); ++i) {
            // Safe to index because Bind makes one value for each parameter.
            const auto& p = m_controller->Parameters()[i];
            const auto& v = m_values[i];
            switch (p.type) {
                case AnimatorControllerParameterType::Float:
                    parameters[p.name] = v.f;
                    break;
                case AnimatorControllerParameterType::Int:
                    parameters[p.name] = v.i;
                    break;
                // Bools and triggers both keep their value in the flag.
                default:
                    parameters[p.name] = v.b;
            }
        }
    return {{"object", Object() ? Name() : std::string()},
            {"enabled", Enabled()},
            {"speed", speed},
            {"controller", m_controller ? m_controller->Name() : std::string()},
            {"override", m_override ? m_override->Name() : std::string()},
            {"layers", layers},
            {"parameters", parameters}};
}

void Animator::OnDestroy() {
    // The controller stays set, but with no layers left a later Step has nothing to walk.
    DropBehaviours();
}

void Animator::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    speed = FloatField(fields, "speed", speed);
    // An override controller takes precedence: it brings its own base, so "controller" is not read
    // after it.
    if (auto it = fields.find("overrideController"); it != fields.end() && !it->is_null()) {
        SetOverrideController(AssetFields::Read<AnimatorOverrideController>(*it, context));
        return;
    }
    auto it = fields.find("controller");
    if (it == fields.end() || it->is_null()) return;
    // Templates may name either kind of controller under "controller".
    const std::string suffix = ".overrideController";
    // The suffix decides which kind is loaded. A value that is not a string is read as a plain
    // controller.
    if (it->is_string() && it->get<std::string>().ends_with(suffix))
        SetOverrideController(AssetFields::Read<AnimatorOverrideController>(*it, context));
    else
        SetController(AssetFields::Read<AnimatorController>(*it, context));
}

nlohmann::json Animator::WriteFields() const {
    // A clone shares the very controllers rather than loading them again.
    nlohmann::json out = {{"speed", speed}};
    // Only the override is written when there is one, because reading it back restores the base
    // controller as well.
    if (m_override)
        out["overrideController"] = AssetFields::Write(m_override);
    else if (m_controller)
        out["controller"] = AssetFields::Write(m_controller);
    return out;
}

}  // namespace host
