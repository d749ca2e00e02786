/*
 * Evaluates keyframed curves and converts them to and from their template form. The math rests on
 * one invariant, strictly increasing key times, which SetKeys, AddKey and FromJson each check in
 * their own way before they touch the stored keys. Evaluate first folds the time into the keyed
 * range with Wrap, then finds the two keys around it and blends their values and tangents. Linear
 * and EaseInOut only choose tangents and leave the rest to that same path.
 */
#include "platform/animation/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/graphics/JsonRead.h"

namespace host {

namespace {

// Equal times fail as well as falling ones, because Evaluate divides by the distance between
// neighbouring keys. The negated comparison also refuses NaN when there are two or more keys.
void CheckOrder(const std::vector<Keyframe>& keys) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (!(keys[i].time > keys[i - 1].time))
            throw std::invalid_argument("Curve key times must increase: key " + std::to_string(i) + " at " +
                                        std::to_string(keys[i].time) + " follows " +
                                        std::to_string(keys[i - 1].time) + ".");
}

WrapMode ReadWrap(const nlohmann::json& value, const std::string& key, const std::string& entry) {
    auto it = value.find(key);
    if (it == value.end()) return WrapMode::Clamp;
    // The limits 0 and 2 are the first and last WrapMode values, so the cast cannot make a mode
    // that does not exist.
    return static_cast<WrapMode>(jsonread::Integer(*it, entry, key, 0, 2));
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // Checked before the move, so a refused list leaves the old keys in place.
    CheckOrder(keys);
    m_keys = std::move(keys);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // Finds the first key that is not earlier than the new one; if that time is taken, this is the
    // key that holds it.
    auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (at != m_keys.end() && at->time == key.time) return -1;
    auto index = at - m_keys.begin();
    m_keys.insert(at, key);
    return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= KeyCount())
        throw std::out_of_range("No curve key " + std::to_string(index) + ".");
    m_keys.erase(m_keys.begin() + index);
}

// Needs at least one key. With keys from 0 to 2, time 2.5 clamps to 2, loops to 0.5 and ping-pongs
// to 1.5.
float AnimationCurve::Wrap(float time) const {
    float start = m_keys.front().time;
    float end = m_keys.back().time;
    float length = end - start;
    bool before = time < start;
    if (!before && time <= end) return time;
    WrapMode mode = before ? preWrapMode : postWrapMode;
    if (mode == WrapMode::Clamp || length <= 0) return before ? start : end;
    float offset = std::fmod(time - start, length);
    // fmod keeps the sign of its first argument: 0.5 before the start of a range of length 2 gives
    // -0.5, which becomes 1.5.
    if (offset < 0) offset += length;
    if (mode == WrapMode::Loop) return start + offset;
    // Ping-pong: odd passes run backwards.
    float passes = std::floor((time - start) / length);
    // The pass number is negative before the first key, hence the abs. At 0.5 before the start it
    // is -1, which counts as odd, so an offset of 1.5 in a range of length 2 is mirrored to 0.5
    // after the start.
    bool backwards = std::fmod(std::abs(passes), 2.0f) == 1.0f;
    return backwards ? end - offset : start + offset;
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0;
    // NaN and the infinities answer the first key's value, so Wrap only sees finite times.
    if (m_keys.size() == 1 || !std::isfinite(time)) return m_keys.front().value;
    float t = Wrap(time);
    // The first key later than t, so the key before it is at or before t. When t is exactly the
    // last key's time there is no later key and the last value is returned.
    auto next = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                                 [](float v, const Keyframe& k) { return v < k.time; });
    if (next == m_keys.begin()) return m_keys.front().value;
    if (next == m_keys.end()) return m_keys.back().value;
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    float span = b.time - a.time;
    float s = (t - a.time) / span;
    float s2 = s * s;
    float s3 = s2 * s;
    // Hermite weights of the two values and two tangents. Tangents are slopes per unit of time, so
    // they are scaled by the span. From (0, 0) to (2, 4) with flat tangents, time 0.5 gives s =
    // 0.25 and h01 = 0.15625, so the answer is 0.625, where a straight line would give 1.
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Two keys at one time would break the key order and make the slope divide by zero, so a
    // single key stands for both points. An end before the start still throws from the
    // constructor.
    if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart, 0, 0}});
    float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve({Keyframe{timeStart, valueStart, 0, slope}, Keyframe{timeEnd, valueEnd, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart, 0, 0}});
    // Zero tangents at both ends make the curve leave and arrive flat.
    return AnimationCurve({Keyframe{timeStart, valueStart, 0, 0}, Keyframe{timeEnd, valueEnd, 0, 0}});
}

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& value, const std::string& entry) {
    if (!value.is_object()) jsonread::Fail(entry, "a curve must be an object");
    AnimationCurve curve;
    auto keys = value.find("keys");
    if (keys != value.end()) {
        if (!keys->is_array()) jsonread::Fail(entry, "'keys' must be an array");
        std::vector<Keyframe> read;
        for (auto& k : *keys) {
            // Tangents may be left out: [0, 1] is a key with both tangents 0, and a third number
            // sets only the incoming one.
            if (!k.is_array() || k.size() < 2 || k.size() > 4)
                jsonread::Fail(entry, "a curve key must hold 2 to 4 numbers");
            Keyframe f;
            f.time = jsonread::Float(k[0], entry, "keys");
            f.value = jsonread::Float(k[1], entry, "keys");
            if (k.size() > 2) f.inTangent = jsonread::Float(k[2], entry, "keys");
            if (k.size() > 3) f.outTangent = jsonread::Float(k[3], entry, "keys");
            if (!read.empty() && !(f.time > read.back().time))
                jsonread::Fail(entry, "curve key times must increase");
            read.push_back(f);
        }
        // Stored directly since the loop has already checked the order; SetKeys would report a bad
        // order without naming the asset.
        curve.m_keys = std::move(read);
    }
    curve.preWrapMode = ReadWrap(value, "preWrapMode", entry);
    curve.postWrapMode = ReadWrap(value, "postWrapMode", entry);
    return curve;
}

nlohmann::json AnimationCurve::ToJson() const {
    auto keys = nlohmann::json::array();
    for (auto& k : m_keys) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return {{"keys", keys},
            {"preWrapMode", static_cast<int>(preWrapMode)},
            {"postWrapMode", static_cast<int>(postWrapMode)}};
}

}  // namespace host
