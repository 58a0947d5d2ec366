/*
 * Turns raw 32-bit draws into floats, integers and points. Random takes its results from the
 * source's next_u32, so the same seed and the same order of calls give the same sequence. The
 * generator and the scripted playback are interchangeable behind that call.
 */
#include "engine/core/random.h"

#include <cmath>

namespace astral {
namespace {

constexpr uint32_t kValueSteps = (1u << 24) - 1;  // value() has 24 bits: exact in a float

// k must lie in 1 to 31, since shifting a 32-bit value by 32 is undefined.
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Xoshiro128Source::Xoshiro128Source(uint64_t seed) {
    uint64_t state = seed;
    uint64_t a = splitmix64(state), b = splitmix64(state);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t Xoshiro128Source::next_u32() {
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

uint32_t ScriptedSource::next_u32() {
    if (draws_.empty()) return 0;
    uint32_t v = draws_[next_];
    next_ = (next_ + 1) % draws_.size();
    return v;
}

Random::Random(uint64_t seed) { this->seed(seed); }

void Random::seed(uint64_t seed) { source_ = std::make_unique<Xoshiro128Source>(seed); }

float Random::value() { return static_cast<float>(source_->next_u32() >> 8) / static_cast<float>(kValueSteps); }

float Random::range(float a, float b) {
    float t = value();
    // This form gives exactly a at t = 0 and exactly b at t = 1.
    return a * (1.0f - t) + b * t;
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // The high half of the 64-bit product scales the draw to the span. For range(-2, 3) the span
    // is 5: a draw of 0x80000000 gives offset 2, so 0, and the largest draw gives offset 4, so 2.
    return static_cast<int>(a + static_cast<int64_t>((source_->next_u32() * span) >> 32));
}

Vec2 Random::inside_unit_circle() {
    // Points of the square outside the disc are thrown away, so the number of raw draws used
    // varies.
    for (;;) {
        Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Vec3 Random::inside_unit_sphere() {
    for (;;) {
        Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
        if (p.sqr_length() <= 1.0f) return p;
    }
}

uint32_t Random::raw_for_value(float v) {
    auto steps = static_cast<uint32_t>(std::lround(static_cast<double>(v) * kValueSteps));
    // The low byte is the part value() shifts out. For 0.5 the step is 8388608 and the draw
    // 0x800000FF.
    return (steps << 8) | 0xFFu;
}

}  // namespace astral
