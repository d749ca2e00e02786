/*
 * Runs a clock over a timeline asset and tells handlers when it stops; no clip or bound object is
 * moved here. Play, also reached from OnEnable, sets the state that lets Advance add time, and
 * Advance applies the wrap mode once the duration is reached. Stop rewinds and raises the notice,
 * whether a caller or Advance invokes it. The started flag outlives a pause, so stopping a paused
 * run still gives its notice.
 */
#include "platform/animation/TimelinePlayer.h"

#include <cmath>

#include "platform/graphics/AssetFields.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"

namespace host {

TimelinePlayer::TimelinePlayer() : AnimationDriven(Order::Timeline) {}

void TimelinePlayer::SetTime(double time) {
    // A NaN would survive every later addition in Advance, so non-finite times become 0. Finite
    // ones are not clamped to the duration here.
    m_time = std::isfinite(time) ? time : 0.0;
    AnimationRecord("timeline.time", *this, std::to_string(m_time));
}

void TimelinePlayer::Play() {
    m_state = TimelinePlayState::Playing;
    m_started = true;
    AnimationRecord("timeline.play", *this, playableAsset ? playableAsset->Name() : std::string());
}

void TimelinePlayer::Pause() {
    m_state = TimelinePlayState::Paused;
}

void TimelinePlayer::Stop() {
    // The flag is read and cleared before the notice, so a handler calling Stop again raises no
    // second one, and a handler calling Play keeps its new state.
    bool wasStarted = m_started;
    m_state = TimelinePlayState::Paused;
    m_started = false;
    m_time = initialTime;
    AnimationRecord("timeline.stop", *this);
    if (wasStarted) RaiseStopped();
}

void TimelinePlayer::Evaluate() {
    ++m_evaluations;
    AnimationRecord("timeline.evaluate", *this, std::to_string(m_time));
}

void TimelinePlayer::RaiseStopped() {
    // A handler may add or remove handlers; this notice goes to those
    // present when it was raised and not removed since.
    auto handlers = m_stopped;
    // With handlers 1, 2 and 3, if 1 removes 2 and adds 4, this pass runs 1 and 3.
    for (auto& entry : handlers) {
        bool still = false;
        for (auto& present : m_stopped) still = still || present.first == entry.first;
        auto& handler = entry.second;
        if (still && handler) Host::Current().Guard(this, [&] { handler(*this); });
    }
}

int TimelinePlayer::AddStoppedHandler(StoppedHandler handler) {
    // Ids count up and are not reused after a removal, so an old id cannot remove a newer handler.
    int id = m_nextHandler++;
    m_stopped.emplace_back(id, std::move(handler));
    return id;
}

bool TimelinePlayer::RemoveStoppedHandler(int id) {
    return std::erase_if(m_stopped, [id](const auto& entry) { return entry.first == id; }) > 0;
}

void TimelinePlayer::SetGenericBinding(const std::string& sourceKey, std::shared_ptr<SceneObject> object) {
    // Objects are held weakly, so a binding does not keep one alive; null drops the entry.
    if (object)
        m_bindings[sourceKey] = object;
    else
        m_bindings.erase(sourceKey);
}

std::shared_ptr<SceneObject> TimelinePlayer::GetGenericBinding(const std::string& sourceKey) const {
    auto it = m_bindings.find(sourceKey);
    // Null both for an unbound key and for an object that is gone.
    return it == m_bindings.end() ? nullptr : it->second.lock();
}

std::vector<TimelineOutput> TimelinePlayer::Outputs() const {
    return playableAsset ? playableAsset->Outputs() : std::vector<TimelineOutput>{};
}

void TimelinePlayer::Advance(double dt) {
    if (m_state != TimelinePlayState::Playing || timeUpdateMode == TimelineUpdateMode::Manual) return;
    m_time += dt;
    double duration = Duration();
    if (m_time < duration) return;
    switch (extrapolationMode) {
        case TimelineWrapMode::Hold:
            // The state stays Playing, so later calls add dt and are pulled back to the end again.
            m_time = duration;
            break;
        case TimelineWrapMode::Loop:
            // Keeps the overshoot: duration 2, time 1.9 and dt 0.3 give 2.2, then 0.2. With a zero
            // duration fmod would give NaN.
            m_time = duration > 0 ? std::fmod(m_time, duration) : 0.0;
            break;
        case TimelineWrapMode::None:
            Stop();
            break;
    }
}

nlohmann::json TimelinePlayer::DumpState() const {
    return {{"object", Object() ? Name() : std::string()},
            {"asset", playableAsset ? playableAsset->Name() : std::string()},
            {"time", m_time},
            {"duration", Duration()},
            {"playing", m_state == TimelinePlayState::Playing},
            {"evaluations", m_evaluations}};
}

void TimelinePlayer::OnEnable() {
    // Applies to each enabling, not just the first, and continues from the current time.
    if (playOnAwake && m_state != TimelinePlayState::Playing) Play();
}

void TimelinePlayer::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    if (auto it = fields.find("playableAsset"); it != fields.end())
        playableAsset = AssetFields::Read<TimelineAsset>(*it, context);
    initialTime = FloatField(fields, "initialTime", static_cast<float>(initialTime));
    m_duration = FloatField(fields, "duration", static_cast<float>(m_duration));
    // Must follow the read of initialTime, or the clock would start from the old value.
    m_time = initialTime;
    extrapolationMode = IntegerField<TimelineWrapMode>(fields, "extrapolationMode", extrapolationMode);
    timeUpdateMode = IntegerField<TimelineUpdateMode>(fields, "timeUpdateMode", timeUpdateMode);
    if (auto it = fields.find("playOnAwake"); it != fields.end() && it->is_boolean())
        playOnAwake = it->get<bool>();
}

nlohmann::json TimelinePlayer::WriteFields() const {
    // Writes the player's own duration rather than Duration(), so an asset's length does not end
    // up in the field.
    return {{"playableAsset", AssetFields::Write(playableAsset)},
            {"initialTime", initialTime},
            {"duration", m_duration},
            {"extrapolationMode", static_cast<int>(extrapolationMode)},
            {"timeUpdateMode", static_cast<int>(timeUpdateMode)},
            {"playOnAwake", playOnAwake}};
}

}  // namespace host
