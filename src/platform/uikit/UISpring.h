#pragma once
#include <glm/glm.hpp>

namespace uikit {

// The spring arithmetic the toolkit's moving parts share. Springs close a
// part of the gap that depends only on strength and elapsed time, so a
// slow frame lands where several fast ones would.
namespace spring {

// The part of the gap a spring of `strength` closes in `delta` seconds:
// 0 to 1, and 1 (jump to the target) for a strength of 0 or less.
float LerpFactor(float strength, float delta);
float Lerp(float from, float to, float strength, float delta);
glm::vec2 Lerp(const glm::vec2& from, const glm::vec2& to, float strength, float delta);
glm::vec3 Lerp(const glm::vec3& from, const glm::vec3& to, float strength, float delta);

// One frame of a spring towards `to`: the new position, exactly `to` once
// within `arrival` of it (the approach never quite gets there itself).
glm::vec3 Approach(const glm::vec3& from, const glm::vec3& to, float strength, float delta, bool& arrived,
                   float arrival = 0.01f);

// Momentum is kept in units per sixtieth of a second. Dampens `velocity` by
// `strength` over `delta` seconds and answers the distance travelled
// meanwhile; a strength of 0 or less stops it at once after one full step.
glm::vec3 Dampen(glm::vec3& velocity, float strength, float delta);
glm::vec2 Dampen(glm::vec2& velocity, float strength, float delta);

}  // namespace spring

// The length of the last frame in real time: it runs on while the game's
// time scale is 0, so the interface keeps moving in a paused game.
float RealTimeDelta();

}  // namespace uikit
