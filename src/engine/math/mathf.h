#pragma once
// Scalar and vector helpers with the engine's conventions.

#include "engine/math/vec.h"

namespace astral {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
/// Linear interpolation with t clamped to [0, 1].
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
/// Wraps `t` into [0, length).
float repeat(float t, float length);
/// +1 for 0 and above, -1 below.
constexpr float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
/// Turns direction `current` toward `target` by at most `max_radians`; the length moves toward the target's by at
/// most `max_length_delta`.
Vec3 rotate_towards(Vec3 current, Vec3 target, float max_radians, float max_length_delta);
/// 2D Perlin noise with values in about [0, 1]; smooth, and the same for the same input everywhere.
float perlin_noise(float x, float y);

}  // namespace astral
