#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationDriven.h"
#include "platform/animation/TimelineAsset.h"

namespace host {

class SceneObject;

// What the player does when its time reaches the duration.
enum class TimelineWrapMode { Hold = 0, Loop = 1, None = 2 };
// Who moves the time while playing: the animation phase by scaled time, or
// only the caller.
enum class TimelineUpdateMode { GameTime = 1, Manual = 3 };
enum class TimelinePlayState { Paused = 0, Playing = 1 };

// Plays a timeline asset: a time that runs while playing, a stopped notice,
// and generic bindings of objects to the asset's outputs. Template fields:
// "playableAsset", "initialTime", "duration", "extrapolationMode",
// "timeUpdateMode", "playOnAwake".
class TimelinePlayer : public AnimationDriven {
public:
    using StoppedHandler = std::function<void(TimelinePlayer&)>;

    TimelinePlayer();

    std::shared_ptr<TimelineAsset> playableAsset;
    double initialTime = 0;
    TimelineWrapMode extrapolationMode = TimelineWrapMode::Hold;
    TimelineUpdateMode timeUpdateMode = TimelineUpdateMode::GameTime;
    bool playOnAwake = false;

    double Time() const { return m_time; }
    void SetTime(double time);
    // The asset's duration when there is an asset, else the player's own.
    double Duration() const { return playableAsset ? playableAsset->Duration() : m_duration; }
    void SetDuration(double duration) { m_duration = duration; }
    TimelinePlayState State() const { return m_state; }

    void Play();
    void Pause();
    // Back to the initial time; a player that was started raises the
    // stopped notice.
    void Stop();
    // Applies the current time; counted, since nothing else is sampled.
    void Evaluate();
    int EvaluateCount() const { return m_evaluations; }

    // The stopped notice: handlers run in the order added.
    int AddStoppedHandler(StoppedHandler handler);
    bool RemoveStoppedHandler(int id);
    size_t StoppedHandlerCount() const { return m_stopped.size(); }

    // Binds `object` to the output whose source key is `sourceKey`.
    void SetGenericBinding(const std::string& sourceKey, std::shared_ptr<SceneObject> object);
    std::shared_ptr<SceneObject> GetGenericBinding(const std::string& sourceKey) const;
    // The outputs of the asset (none without one).
    std::vector<TimelineOutput> Outputs() const;

    void Advance(double dt) override;
    nlohmann::json DumpState() const override;
    void OnEnable() override;
    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    void RaiseStopped();

    double m_time = 0;
    double m_duration = 0;
    TimelinePlayState m_state = TimelinePlayState::Paused;
    bool m_started = false;
    int m_evaluations = 0;
    int m_nextHandler = 1;
    std::vector<std::pair<int, StoppedHandler>> m_stopped;
    std::map<std::string, std::weak_ptr<SceneObject>> m_bindings;
};

}  // namespace host
