/*
 * Plays named animations on numbered tracks by advancing time and raising completion notices; no
 * pose is computed here. SkeletalAnimation owns a SkeletalState, which maps each track to its
 * current TrackEntry. Each Advance scales the step and passes it to Update, which moves every
 * entry and calls its handlers, then the state's. The state must exist before time moves, so
 * Initialize comes first, directly or through OnCreate or SetAnimationName.
 */
#include "platform/animation/SkeletalAnimation.h"

#include <cmath>

#include "platform/graphics/AssetFields.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"

namespace host {

namespace {
// One step never reports more passes than this, however short the animation.
constexpr double MaxPassesPerStep = 1000;
}  // namespace

int TrackNotice::Add(TrackEntryHandler handler) {
    // Ids count up and are not reused after a removal, so an old id cannot remove a newer handler.
    int id = m_next++;
    m_handlers.emplace_back(id, std::move(handler));
    return id;
}

bool TrackNotice::Remove(int id) {
    return std::erase_if(m_handlers, [id](const auto& h) { return h.first == id; }) > 0;
}

void TrackNotice::Raise(TrackEntry& entry) const {
    // Runs over a copy, so a handler may add or remove others without upsetting the loop. Changes
    // count from the next raise: a handler removed midway is still called in this one.
    auto handlers = m_handlers;
    for (auto& [id, handler] : handlers)
        if (handler) handler(entry);
}

std::shared_ptr<TrackEntry> SkeletalState::SetAnimation(int track, const std::string& name, bool loop) {
    auto* host = Host::CurrentOrNull();
    // Recorded before the name is checked, so requests to clear and requests that fail appear in
    // the records too.
    if (host)
        host->Records().Add("skeletal.setAnimation", m_data ? m_data->Name() : std::string(),
                            std::to_string(track) + " " + name + (loop ? " loop" : ""));
    // The unnamed animation is how callers ask for a track to empty.
    if (name.empty()) {
        ClearTrack(track);
        return nullptr;
    }
    const SkeletalAnimationInfo* info = m_data ? m_data->FindAnimation(name) : nullptr;
    if (!info || track < 0) {
        if (host) host->Log(LogType::Error, "Animation not found: " + name);
        return nullptr;
    }
    // The entry copies the name and duration, so it does not depend on the info pointer. It starts
    // at time 0 even if the same animation was already on the track.
    auto entry = std::make_shared<TrackEntry>(track, *info, loop);
    m_tracks[track] = entry;
    return entry;
}

void SkeletalState::ClearTrack(int track) {
    m_tracks.erase(track);
}

std::shared_ptr<TrackEntry> SkeletalState::GetCurrent(int track) const {
    auto it = m_tracks.find(track);
    return it == m_tracks.end() ? nullptr : it->second;
}

void SkeletalState::Update(double dt) {
    // Handlers may set or clear tracks, so walk a copy.
    auto tracks = m_tracks;
    // The copied pointers keep an entry alive if a handler clears its track, and it still finishes
    // this step. An entry set by a handler is first moved by the next Update.
    for (auto& [index, entry] : tracks) {
        double before = entry->trackTime;
        double after = before + dt * timeScale * entry->timeScale;
        entry->trackTime = after;
        double duration = entry->AnimationDuration();
        // A zero or negative time scale still sets the track time, but finishes no pass.
        if (after <= before) continue;
        long long passes = 0;
        if (duration <= 0) {
            // An animation without length completes once, on the first step forward from time 0.
            passes = before == 0 ? 1 : 0;
        } else if (entry->loop) {
            // Counts the multiples of the duration crossed in this step. With duration 2, going
            // from 1.5 to 4.5 gives floor(2.25) - floor(0.75) = 2 passes. The cap is applied
            // before the cast, so a tiny duration cannot overflow the integer.
            passes = static_cast<long long>(
                std::min(std::floor(after / duration) - std::floor(before / duration), MaxPassesPerStep));
        } else {
            // Without looping, only the step that crosses the end counts; the time runs on past it
            // without another notice.
            passes = before < duration && after >= duration ? 1 : 0;
        }
        for (long long k = 0; k < passes; ++k) {
            entry->complete.Raise(*entry);
            complete.Raise(*entry);
        }
    }
}

nlohmann::json SkeletalState::Dump() const {
    auto tracks = nlohmann::json::array();
    for (auto& [index, entry] : m_tracks)
        tracks.push_back({{"track", index},
                          {"animation", entry->AnimationName()},
                          {"loop", entry->loop},
                          {"timeScale", entry->timeScale},
                          {"trackTime", entry->trackTime}});
    return tracks;
}

SkeletalAnimation::SkeletalAnimation() : AnimationDriven(Order::Skeletal) {}

void SkeletalAnimation::Initialize(bool overwrite) {
    if (m_state && !overwrite) return;
    // Replacing the state drops its tracks and handlers, and pointers got from State() before are
    // no longer valid.
    m_state = std::make_unique<SkeletalState>(skeletonDataAsset);
    if (!m_animationName.empty()) m_state->SetAnimation(0, m_animationName, loop);
}

void SkeletalAnimation::SetAnimationName(const std::string& name) {
    if (!m_state) Initialize(false);
    if (name.empty()) {
        m_state->ClearTrack(0);
        m_animationName.clear();
        return;
    }
    // The stored name changes only on success, so after an unknown name it still matches what the
    // track kept.
    if (m_state->SetAnimation(0, name, loop)) m_animationName = name;
}

void SkeletalAnimation::Advance(double dt) {
    if (m_state) m_state->Update(dt * timeScale);
}

nlohmann::json SkeletalAnimation::DumpState() const {
    return {{"object", Object() ? Name() : std::string()},
            {"skeleton", skeletonDataAsset ? skeletonDataAsset->Name() : std::string()},
            {"animationName", m_animationName},
            {"timeScale", timeScale},
            {"tracks", m_state ? m_state->Dump() : nlohmann::json::array()}};
}

void SkeletalAnimation::OnCreate() {
    if (skeletonDataAsset) Initialize(false);
}

// Only stores values, and absent keys keep the current ones. The time scale acts from the next
// Advance, while the data, name and loop flag leave a state already built as it is.
void SkeletalAnimation::ReadFields(const nlohmann::json& fields, FieldContext& context) {
    if (auto it = fields.find("skeletonDataAsset"); it != fields.end())
        skeletonDataAsset = AssetFields::Read<SkeletonData>(*it, context);
    if (auto it = fields.find("AnimationName"); it != fields.end() && it->is_string()) m_animationName = *it;
    if (auto it = fields.find("loop"); it != fields.end() && it->is_boolean()) loop = it->get<bool>();
    timeScale = FloatField(fields, "timeScale", timeScale);
}

nlohmann::json SkeletalAnimation::WriteFields() const {
    return {{"skeletonDataAsset", AssetFields::Write(skeletonDataAsset)},
            {"AnimationName", m_animationName},
            {"loop", loop},
            {"timeScale", timeScale}};
}

}  // namespace host
