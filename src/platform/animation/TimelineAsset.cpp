/*
 * Builds a timeline from JSON: tracks with their clips, and outputs that refer to tracks by key.
 * Small helpers check each value and fail with the asset's path. Tracks are read before outputs,
 * so that each output's source can be checked against the full list.
 */
#include "platform/animation/TimelineAsset.h"

#include <cmath>

#include "platform/graphics/JsonRead.h"

namespace host {

namespace {

constexpr size_t MaxEntries = 4096;

double Time(const nlohmann::json& object, const char* key, const std::string& entry) {
    auto it = object.find(key);
    // An absent time counts as 0, so a clip without "start" begins at 0.
    if (it == object.end()) return 0;
    if (!it->is_number()) jsonread::Fail(entry, std::string("'") + key + "' must be a number");
    double t = it->get<double>();
    if (!std::isfinite(t) || t < 0)
        jsonread::Fail(entry, std::string("'") + key + "' must be a time of 0 or more");
    return t;
}

const nlohmann::json& Items(const nlohmann::json& object, const char* key, const std::string& entry) {
    // The function returns a reference, so the empty list for an absent key must outlive the call.
    // Otherwise the result points into the caller's document, which has to stay alive while it is
    // used.
    static const nlohmann::json empty = nlohmann::json::array();
    auto it = object.find(key);
    if (it == object.end()) return empty;
    if (!it->is_array() || it->size() > MaxEntries)
        jsonread::Fail(entry, std::string("'") + key + "' must be an array of at most 4096 entries");
    return *it;
}

std::string Text(const nlohmann::json& object, const char* key, const std::string& entry) {
    // Read calls this first on each entry, before Time or Items. Those two look keys up with find,
    // which would treat a non-object as having no keys and let it pass.
    if (!object.is_object()) jsonread::Fail(entry, "outputs, tracks and clips must be objects");
    return jsonread::String(object.value(key, nlohmann::json("")), entry, key);
}

}  // namespace

std::shared_ptr<TimelineAsset> TimelineAsset::Read(const std::string& path, const std::string& bytes) {
    auto document = jsonread::Parse(bytes, path);
    auto asset = std::make_shared<TimelineAsset>(AssetStem(path), path);
    asset->m_duration = Time(document, "duration", path);
    for (auto& t : Items(document, "tracks", path)) {
        TimelineTrack track;
        track.key = Text(t, "key", path);
        track.name = Text(t, "name", path);
        if (track.key.empty()) jsonread::Fail(path, "a track has no 'key'");
        // The track is not in the list yet, so a match here is an earlier track with the same key.
        if (asset->FindTrack(track.key)) jsonread::Fail(path, "the track key '" + track.key + "' repeats");
        for (auto& c : Items(t, "clips", path)) {
            TimelineClip clip;
            clip.displayName = Text(c, "name", path);
            clip.start = Time(c, "start", path);
            clip.duration = Time(c, "duration", path);
            track.clips.push_back(std::move(clip));
        }
        asset->m_tracks.push_back(std::move(track));
    }
    for (auto& o : Items(document, "outputs", path)) {
        TimelineOutput output;
        output.streamName = Text(o, "streamName", path);
        output.sourceKey = Text(o, "source", path);
        // An output without "source" gets an empty key and fails here too, since no track may have
        // an empty key.
        if (!asset->FindTrack(output.sourceKey))
            jsonread::Fail(path, "the output '" + output.streamName + "' names the missing track '" +
                                     output.sourceKey + "'");
        asset->m_outputs.push_back(std::move(output));
    }
    return asset;
}

const TimelineTrack* TimelineAsset::FindTrack(const std::string& key) const {
    // Keys are unique after Read, so the first match is the only one. The pointer leads into the
    // track list and lasts only as long as the asset.
    for (auto& t : m_tracks)
        if (t.key == key) return &t;
    return nullptr;
}

}  // namespace host
