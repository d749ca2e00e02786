#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationDriven.h"
#include "platform/animation/SkeletonData.h"

namespace host {

class TrackEntry;
using TrackEntryHandler = std::function<void(TrackEntry&)>;

// A list of handlers that may be added to and removed from while it runs.
class TrackNotice {
public:
    int Add(TrackEntryHandler handler);
    bool Remove(int id);
    size_t Count() const { return m_handlers.size(); }
    void Raise(TrackEntry& entry) const;

private:
    int m_next = 1;
    std::vector<std::pair<int, TrackEntryHandler>> m_handlers;
};

// One animation playing on a track.
class TrackEntry {
public:
    TrackEntry(int track, const SkeletalAnimationInfo& animation, bool loop)
        : loop(loop), m_track(track), m_name(animation.name), m_duration(animation.duration) {}
    int TrackIndex() const { return m_track; }
    const std::string& AnimationName() const { return m_name; }
    float AnimationDuration() const { return m_duration; }
    bool loop;
    float timeScale = 1;
    double trackTime = 0;
    // Raised once per finished pass over the animation.
    TrackNotice complete;

private:
    int m_track;
    std::string m_name;
    float m_duration;
};

// The tracks of a skeletal animation component.
class SkeletalState {
public:
    explicit SkeletalState(std::shared_ptr<SkeletonData> data) : m_data(std::move(data)) {}

    // Null (and an error log) for an unknown name; the track keeps what it
    // had. The empty name clears the track.
    std::shared_ptr<TrackEntry> SetAnimation(int track, const std::string& name, bool loop);
    void ClearTrack(int track);
    void ClearTracks() { m_tracks.clear(); }
    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    float timeScale = 1;
    // Raised after the entry's own notice, for any track.
    TrackNotice complete;

    void Update(double dt);
    nlohmann::json Dump() const;

private:
    std::shared_ptr<SkeletonData> m_data;
    std::map<int, std::shared_ptr<TrackEntry>> m_tracks;
};

// A 2D skeletal animation on an object. Template fields: "skeletonDataAsset",
// "AnimationName", "loop", "timeScale".
class SkeletalAnimation : public AnimationDriven {
public:
    SkeletalAnimation();

    std::shared_ptr<SkeletonData> skeletonDataAsset;
    bool loop = false;
    float timeScale = 1;

    // Builds the state from the data (again, with `overwrite`) and starts
    // AnimationName on track 0 when it is set.
    void Initialize(bool overwrite);
    bool Valid() const { return m_state != nullptr; }
    // Null before Initialize.
    SkeletalState* State() const { return m_state.get(); }
    const std::string& AnimationName() const { return m_animationName; }
    // An empty name clears track 0; another starts it on track 0.
    void SetAnimationName(const std::string& name);

    void Advance(double dt) override;
    nlohmann::json DumpState() const override;
    void OnCreate() override;
    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    std::unique_ptr<SkeletalState> m_state;
    std::string m_animationName;
};

}  // namespace host
