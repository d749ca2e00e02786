#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Asset.h"

namespace host {

struct TimelineClip {
    std::string displayName;
    double start = 0;
    double duration = 0;
};

struct TimelineTrack {
    std::string key;  // what outputs name as their source
    std::string name;
    std::vector<TimelineClip> clips;
};

struct TimelineOutput {
    std::string streamName;
    std::string sourceKey;  // a track's key
};

// A ".playable" asset (JSON): {"duration", "outputs": [{"streamName",
// "source"}], "tracks": [{"key", "name", "clips": [{"name", "start",
// "duration"}]}]}. Every output's source is one of the tracks.
class TimelineAsset : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Timeline;
    TimelineAsset(std::string name, std::string path) : Asset(std::move(name), std::move(path)) {}
    AssetKind Kind() const override { return StaticKind; }

    // Throws std::runtime_error naming the entry for a negative or
    // non-finite time, a repeated track key or an output without its track.
    static std::shared_ptr<TimelineAsset> Read(const std::string& path, const std::string& bytes);

    double Duration() const { return m_duration; }
    const std::vector<TimelineOutput>& Outputs() const { return m_outputs; }
    const std::vector<TimelineTrack>& Tracks() const { return m_tracks; }
    // Null when no track has the key.
    const TimelineTrack* FindTrack(const std::string& key) const;

private:
    double m_duration = 0;
    std::vector<TimelineOutput> m_outputs;
    std::vector<TimelineTrack> m_tracks;
};

}  // namespace host
