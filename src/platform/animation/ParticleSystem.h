#pragma once
#include "platform/animation/AnimationDriven.h"

namespace host {

// A particle emitter's play state; nothing is emitted. Template fields:
// "duration", "loop", "playOnAwake".
class ParticleSystem : public AnimationDriven {
public:
    ParticleSystem();

    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;

    // `withChildren` reaches the systems on the object's descendants too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    bool IsPlaying() const { return m_playing; }
    bool IsStopped() const { return !m_playing && !m_paused; }
    bool IsPaused() const { return m_paused; }
    double Time() const { return m_time; }
    int ClearCount() const { return m_clears; }

    void Advance(double dt) override;
    void OnEnable() override;
    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    template <class F>
    void ForTree(bool withChildren, F&& apply);

    bool m_playing = false;
    bool m_paused = false;
    double m_time = 0;
    int m_clears = 0;
};

}  // namespace host
