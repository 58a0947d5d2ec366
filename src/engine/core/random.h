#pragma once
// The world's random numbers: one seedable generator, reproducible across runs and platforms.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/vec.h"

namespace astral {

/// Where raw 32-bit draws come from. Tests replace the generator with a scripted sequence.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next_u32() = 0;
};

/// xoshiro128** seeded through splitmix64: fast, small and the same on every platform.
class Xoshiro128Source final : public RandomSource {
public:
    explicit Xoshiro128Source(uint64_t seed);
    uint32_t next_u32() override;

private:
    uint32_t s_[4];
};

/// Plays back the given raw draws in order, then repeats them.
class ScriptedSource final : public RandomSource {
public:
    explicit ScriptedSource(std::vector<uint32_t> draws) : draws_(std::move(draws)) {}
    uint32_t next_u32() override;

private:
    std::vector<uint32_t> draws_;
    size_t next_ = 0;
};

class Random {
public:
    explicit Random(uint64_t seed = 1);

    void seed(uint64_t seed);
    void set_source(std::unique_ptr<RandomSource> source) { source_ = std::move(source); }

    /// Uniform in [0, 1], both ends included.
    float value();
    /// Uniform in [a, b], both ends included.
    float range(float a, float b);
    /// Uniform in [a, b): the upper end is excluded; a when b <= a.
    int range(int a, int b);
    /// Uniform inside the unit disc.
    Vec2 inside_unit_circle();
    /// Uniform inside the unit ball.
    Vec3 inside_unit_sphere();

    /// The raw draw a value() of `v` comes from: the largest draw v maps to. For scripted tests.
    static uint32_t raw_for_value(float v);

private:
    std::unique_ptr<RandomSource> source_;
};

}  // namespace astral
