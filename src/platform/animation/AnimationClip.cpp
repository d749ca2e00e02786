/*
 * Builds clips in code or from an asset's JSON and turns them back into JSON. The constructor and
 * AddEvent together keep the events in time order, so callers may hand them over in any order.
 * ReadClips passes each element of a document's "clips" array to FromJson, which checks the fields
 * before it constructs the clip, and then refuses a name it has already met. Malformed JSON is
 * reported through jsonread::Fail with the asset's `entry`, while a bad length given in code
 * throws std::invalid_argument.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/graphics/JsonRead.h"

namespace host {

AnimationClip::AnimationClip(std::string name, float length, bool loop, std::vector<AnimationEvent> events)
    : m_name(std::move(name)), m_length(length), m_loop(loop), m_events(std::move(events)) {
    // Written as a negated comparison so that NaN is refused along with negative lengths.
    if (!(m_length >= 0)) throw std::invalid_argument("The clip '" + m_name + "' has a negative length.");
    // Stable, so events that share a time stay in the order they were given.
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // upper_bound puts the new event behind those with an equal time: with events at 0, 1 and 1,
    // another at 1 goes to index 3.
    auto at = std::upper_bound(m_events.begin(), m_events.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    m_events.insert(at, std::move(event));
}

ClipPtr AnimationClip::FromJson(const nlohmann::json& value, const std::string& entry) {
    if (!value.is_object()) jsonread::Fail(entry, "a clip must be an object");
    auto name = value.find("name");
    if (name == value.end()) jsonread::Fail(entry, "a clip has no 'name'");
    std::string clipName = jsonread::String(*name, entry, "name");
    if (clipName.empty()) jsonread::Fail(entry, "a clip has an empty name");
    auto lengthIt = value.find("length");
    // A clip without "length" has length 0, so the check below then accepts events at time 0 only.
    float length = lengthIt == value.end() ? 0.0f : jsonread::Float(*lengthIt, entry, "length");
    if (length < 0) jsonread::Fail(entry, "the clip '" + clipName + "' has a negative length");
    bool loop = false;
    if (auto it = value.find("loop"); it != value.end()) {
        if (!it->is_boolean()) jsonread::Fail(entry, "'loop' must be true or false");
        loop = it->get<bool>();
    }
    std::vector<AnimationEvent> events;
    if (auto it = value.find("events"); it != value.end()) {
        if (!it->is_array()) jsonread::Fail(entry, "'events' must be an array");
        for (auto& e : *it) {
            if (!e.is_object()) jsonread::Fail(entry, "an event must be an object");
            AnimationEvent event;
            event.time = jsonread::Float(e.value("time", nlohmann::json(0)), entry, "time");
            // Both ends belong to the clip: with length 2, events at 0 and at 2 pass and one at
            // 2.1 fails.
            if (event.time < 0 || event.time > length)
                jsonread::Fail(entry, "an event of the clip '" + clipName + "' lies outside it");
            event.functionName = jsonread::String(e.value("function", nlohmann::json("")), entry, "function");
            event.stringParameter = jsonread::String(e.value("string", nlohmann::json("")), entry, "string");
            event.intParameter = static_cast<int>(
                jsonread::Integer(e.value("int", nlohmann::json(0)), entry, "int", INT32_MIN, INT32_MAX));
            event.floatParameter = jsonread::Float(e.value("float", nlohmann::json(0)), entry, "float");
            events.push_back(std::move(event));
        }
    }
    return std::make_shared<AnimationClip>(clipName, length, loop, std::move(events));
}

// Uses the same keys that FromJson reads, so the result can be fed back to it.
nlohmann::json AnimationClip::ToJson() const {
    auto events = nlohmann::json::array();
    for (auto& e : m_events)
        events.push_back({{"time", e.time},
                          {"function", e.functionName},
                          {"string", e.stringParameter},
                          {"int", e.intParameter},
                          {"float", e.floatParameter}});
    return {{"name", m_name}, {"length", m_length}, {"loop", m_loop}, {"events", events}};
}

std::vector<ClipPtr> ReadClips(const nlohmann::json& document, const std::string& entry) {
    std::vector<ClipPtr> clips;
    auto it = document.find("clips");
    // A document without "clips" is valid and gives an empty list.
    if (it == document.end()) return clips;
    if (!it->is_array()) jsonread::Fail(entry, "'clips' must be an array");
    std::set<std::string> names;
    for (auto& c : *it) {
        auto clip = AnimationClip::FromJson(c, entry);
        if (!names.insert(clip->Name()).second)
            jsonread::Fail(entry, "the clip '" + clip->Name() + "' repeats");
        clips.push_back(std::move(clip));
    }
    return clips;
}

}  // namespace host
