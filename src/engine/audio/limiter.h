#pragma once
// A look-ahead peak limiter for the master mix: loud moments stay loud, but no sample passes the ceiling.
//
// Each frame asks for the gain that would bring its loudest channel down to the ceiling. The gain applied is
// the smallest of those asked within the look-ahead, recovering afterwards at the release rate, and smoothed
// by a moving average as long as the look-ahead; the audio is delayed by the look-ahead, so the gain has
// reached its low point by the time the loud frame comes out. Every term of the average is at most the gain
// the delayed frame asked for, so the output never exceeds the ceiling, and the gain changes within no less
// than the look-ahead (no clicks). Below the ceiling the limiter does nothing but delay.

#include <cstddef>
#include <vector>

namespace astral {

struct LimiterSettings {
    float ceiling = 0.891f;    ///< of full scale (-1 dBFS)
    float lookahead = 0.005f;  ///< seconds; also the delay of the output
    float release = 0.12f;     ///< seconds for the gain to come back most of the way
};

class Limiter {
public:
    Limiter(int sample_rate, int channels, LimiterSettings settings = {});

    /// Limits `frames` frames of interleaved samples in place; the output lags the input by latency_frames().
    void process(float* interleaved, size_t frames);
    size_t latency_frames() const { return lookahead_; }

private:
    float hold_min(float wanted);

    int channels_;
    float ceiling_;
    size_t lookahead_;
    double release_;
    std::vector<float> delay_;  ///< the last lookahead_ frames of input, a ring
    size_t delay_at_ = 0;
    std::vector<size_t> min_index_;  ///< a ring of candidates for the window's smallest wanted gain
    std::vector<float> min_value_;
    size_t min_head_ = 0, min_count_ = 0;
    size_t frame_ = 0;
    double released_ = 1;          ///< the held minimum after the release
    std::vector<double> average_;  ///< the last lookahead_ released gains, a ring
    size_t average_at_ = 0;
    double average_sum_;
};

}  // namespace astral
