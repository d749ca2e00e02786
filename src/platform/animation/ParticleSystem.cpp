/*
 * Tracks whether a particle system is playing, paused or stopped, and for how long it has run.
 * Play, Pause, Stop and Clear run through ForTree, on this system alone or on its object's tree.
 * Advance moves the clock and stops a system that does not loop once its duration has passed.
 */
#include "platform/animation/ParticleSystem.h"

#include <vector>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/JsonFields.h"

namespace host {

ParticleSystem::ParticleSystem() : AnimationDriven(Order::Particles) {}

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& apply) {
    // A component without an object has no tree to search, so it acts on itself alone.
    if (!withChildren || !Object()) {
        apply(*this);
        return;
    }
    std::vector<std::shared_ptr<ParticleSystem>> systems;
    Object()->GetComponentsInChildren<ParticleSystem>(systems, true);
    for (auto& s : systems) apply(*s);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        if (!s.m_playing) {
            // Paused at 2 seconds, a system resumes at 2; stopped, it starts again from 0. One
            // already playing keeps its time and adds no record.
            if (!s.m_paused) s.m_time = 0;
            AnimationRecord("particles.play", s);
        }
        s.m_playing = true;
        s.m_paused = false;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        if (s.m_playing || s.m_paused) AnimationRecord("particles.stop", s);
        s.m_playing = false;
        s.m_paused = false;
        s.m_time = 0;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        if (!s.m_playing) return;
        s.m_playing = false;
        s.m_paused = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) { ++s.m_clears; });
}

void ParticleSystem::Advance(double dt) {
    if (!m_playing) return;
    m_time += dt;
    // With duration 5, a step from 4.9 to 5.1 stops the system and puts its time back to 0. A
    // looping system's time is not wrapped and grows past the duration. Only this system stops,
    // since its children run by their own durations.
    if (!loop && m_time >= duration) Stop(false);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake && !m_playing) Play(false);
}

void ParticleSystem::ReadFields(const nlohmann::json& fields, FieldContext&) {
    duration = FloatField(fields, "duration", duration);
    if (auto it = fields.find("loop"); it != fields.end() && it->is_boolean()) loop = it->get<bool>();
    if (auto it = fields.find("playOnAwake"); it != fields.end() && it->is_boolean())
        playOnAwake = it->get<bool>();
}

nlohmann::json ParticleSystem::WriteFields() const {
    return {{"duration", duration}, {"loop", loop}, {"playOnAwake", playOnAwake}};
}

}  // namespace host
