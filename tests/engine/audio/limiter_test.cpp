#include "engine/audio/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace astral {
namespace {

constexpr int kRate = 44100;

/// Interleaved stereo: a 220 Hz tone of `amplitude` in both channels (the right one at half) for `seconds`.
std::vector<float> tone(float amplitude, float seconds) {
    std::vector<float> out;
    for (int i = 0; i < static_cast<int>(seconds * kRate); ++i) {
        const float s =
            amplitude * std::sin(2 * std::numbers::pi_v<float> * 220 * static_cast<float>(i) / kRate);
        out.push_back(s);
        out.push_back(s / 2);
    }
    return out;
}

float peak(const std::vector<float>& samples, size_t from, size_t to) {
    float p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(samples[i]));
    return p;
}

TEST(LimiterTest, NothingPassesTheCeilingAndALoudStretchStaysLoud) {
    std::vector<float> mix = tone(0.3f, 0.5f);
    const std::vector<float> burst = tone(3.0f, 0.5f);  // ten times louder, three times full scale
    mix.insert(mix.end(), burst.begin(), burst.end());
    Limiter limiter(kRate, 2);
    limiter.process(mix.data(), mix.size() / 2);  // in one go: the block size does not matter

    EXPECT_LE(peak(mix, 0, mix.size()), 0.891f);
    const size_t burst_start = burst.size() + 2 * limiter.latency_frames();
    EXPECT_GT(peak(mix, burst_start + kRate / 5, mix.size()), 0.88f) << "held at the ceiling, not squashed";
    EXPECT_NEAR(peak(mix, kRate / 5, burst.size()), 0.3f, 1e-3f) << "the quiet part before is untouched";
}

TEST(LimiterTest, BelowTheCeilingItOnlyDelays) {
    const std::vector<float> input = tone(0.8f, 0.1f);
    std::vector<float> output = input;
    Limiter limiter(kRate, 2);
    for (size_t at = 0; at < output.size(); at += 2 * 300) {  // in blocks, as a mixer calls it
        limiter.process(output.data() + at, std::min<size_t>(300, (output.size() - at) / 2));
    }
    const size_t lag = 2 * limiter.latency_frames();
    ASSERT_GT(lag, 0u);
    for (size_t i = 0; i < lag; ++i) ASSERT_EQ(output[i], 0.0f);
    for (size_t i = lag; i < output.size(); ++i) ASSERT_FLOAT_EQ(output[i], input[i - lag]) << i;
}

}  // namespace
}  // namespace astral
