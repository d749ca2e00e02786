#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

// A call a clip makes on its object when playback passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    int intParameter = 0;
    float floatParameter = 0;
};

// A named length with events; nothing is sampled onto transforms.
class AnimationClip {
public:
    AnimationClip(std::string name, float length, bool loop = false, std::vector<AnimationEvent> events = {});

    const std::string& Name() const { return m_name; }
    float Length() const { return m_length; }
    bool IsLooping() const { return m_loop; }
    // Sorted by time.
    const std::vector<AnimationEvent>& Events() const { return m_events; }
    void AddEvent(AnimationEvent event);

    // {"name", "length", "loop", "events": [{"time", "function", "string",
    // "int", "float"}]}; throws std::runtime_error naming `entry` for a
    // missing name, a negative length or an event outside the clip.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& value, const std::string& entry);
    nlohmann::json ToJson() const;

private:
    std::string m_name;
    float m_length;
    bool m_loop;
    std::vector<AnimationEvent> m_events;
};

using ClipPtr = std::shared_ptr<AnimationClip>;

// A component of an animated object that wants its clips' events implements
// this; each event reaches it once per pass of playback over its time.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& event) = 0;
};

// Clip definitions of an asset's "clips" array, by name; a repeated name fails.
std::vector<ClipPtr> ReadClips(const nlohmann::json& document, const std::string& entry);

}  // namespace host
