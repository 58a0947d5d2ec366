/*
 * Turns interleaved audio down ahead of its peaks, one frame at a time. process() works out the
 * gain a frame wants, passes it through hold_min(), the release and a moving average, and applies
 * the result to the frame then leaving the delay ring. This state lives on between calls, so
 * cutting a stream into blocks of other sizes gives the same output.
 */
#include "engine/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace astral {
namespace {

// The moving sum is recomputed from its terms this often, so that rounding cannot drift over a long mix.
constexpr size_t kResumEvery = 4096;

}  // namespace

Limiter::Limiter(int sample_rate, int channels, LimiterSettings settings)
    : channels_(std::max(channels, 1)),
      ceiling_(std::clamp(settings.ceiling, 0.01f, 1.0f)),
      lookahead_(std::max<size_t>(1, static_cast<size_t>(std::lround(settings.lookahead * sample_rate)))),
      release_(1.0 - std::exp(-1.0 / (std::max(settings.release, 1e-3f) * std::max(sample_rate, 1)))),
      delay_(lookahead_ * static_cast<size_t>(channels_), 0.0f),
      min_index_(lookahead_ + 1),
      min_value_(lookahead_ + 1),
      average_(lookahead_, 1.0f),
      average_sum_(static_cast<double>(lookahead_)) {}

// The smallest wanted gain of the last lookahead_ + 1 frames, kept as a ring of increasing candidates.
float Limiter::hold_min(float wanted) {
    const size_t capacity = min_index_.size();
    // Each call adds one frame, so at most one candidate expires; this also leaves room for the
    // new one.
    if (min_count_ > 0 && frame_ - min_index_[min_head_] > lookahead_) {
        min_head_ = (min_head_ + 1) % capacity;
        --min_count_;
    }
    while (min_count_ > 0 && min_value_[(min_head_ + min_count_ - 1) % capacity] >= wanted) --min_count_;
    // Candidates no smaller than the new one are gone, as it outlives them: 0.5, 0.8 and a wanted
    // 0.6 leave 0.5, 0.6.
    const size_t tail = (min_head_ + min_count_) % capacity;
    min_index_[tail] = frame_;
    min_value_[tail] = wanted;
    ++min_count_;
    return min_value_[min_head_];
}

void Limiter::process(float* interleaved, size_t frames) {
    const auto channels = static_cast<size_t>(channels_);
    for (size_t f = 0; f < frames; ++f, ++frame_) {
        float* frame = interleaved + f * channels;
        float peak = 0;
        for (size_t c = 0; c < channels; ++c) peak = std::max(peak, std::abs(frame[c]));
        const float wanted = peak > ceiling_ ? ceiling_ / peak : 1.0f;

        released_ = std::min<double>(hold_min(wanted), released_ + (1.0 - released_) * release_);
        average_sum_ += released_ - average_[average_at_];
        average_[average_at_] = released_;
        average_at_ = (average_at_ + 1) % lookahead_;
        if (frame_ % kResumEvery == 0) {
            average_sum_ = 0;
            for (double g : average_) average_sum_ += g;
        }
        const auto gain = static_cast<float>(average_sum_ / static_cast<double>(lookahead_));

        // This slot holds the frame from lookahead_ frames ago, read before the new one overwrites
        // it.
        float* delayed = delay_.data() + delay_at_ * channels;
        for (size_t c = 0; c < channels; ++c) {
            const float out =
                std::clamp(delayed[c] * gain, -ceiling_, ceiling_);  // the clamp only absorbs rounding
            delayed[c] = frame[c];
            frame[c] = out;
        }
        delay_at_ = (delay_at_ + 1) % lookahead_;
    }
}

}  // namespace astral
