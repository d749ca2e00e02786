#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// What a curve answers outside its keys.
enum class WrapMode { Clamp = 0, Loop = 1, PingPong = 2 };

// A cubic Hermite curve over keys sorted by time. Values are copies: copying
// a curve copies its keys, so a template's curve and the one a component
// edits never share them.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Throws std::invalid_argument when the times are not increasing.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // 0 without keys, the single value with one key.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& Keys() const { return m_keys; }
    void SetKeys(std::vector<Keyframe> keys);
    int KeyCount() const { return static_cast<int>(m_keys.size()); }
    const Keyframe& operator[](int index) const { return m_keys.at(static_cast<size_t>(index)); }
    // Inserts in time order; a key at a time already taken is refused (-1).
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    void RemoveKey(int index);

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    // Straight line between two points; flat outside.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // Template form: {"keys": [[time, value, in, out], ...], "preWrapMode": 0,
    // "postWrapMode": 0}. Reading throws std::runtime_error naming `entry`
    // for a malformed curve, out-of-order key times included.
    static AnimationCurve FromJson(const nlohmann::json& value, const std::string& entry);
    nlohmann::json ToJson() const;

private:
    float Wrap(float time) const;
    std::vector<Keyframe> m_keys;
};

}  // namespace host
