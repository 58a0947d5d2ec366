#include "engine/core/frame_clock.h"

#include <algorithm>

namespace astral {
namespace {
// Game time is summed in doubles; this absorbs their rounding so that, say, 50 frames of 0.02 s run 50 steps.
constexpr double kTolerance = 1e-7;
}  // namespace

int FrameClock::begin_frame(float real_dt, float time_scale) {
    ++frame_;
    real_dt = std::max(real_dt, 0.0f);
    real_delta_ = real_dt;
    real_time_ += real_dt;
    delta_ = std::min(real_dt, max_frame_delta_) * std::max(time_scale, 0.0f);
    game_time_ += delta_;
    int steps = 0;
    while (static_cast<double>(fixed_steps_ + steps + 1) * fixed_delta_ <= game_time_ + kTolerance) ++steps;
    return steps;
}

double FrameClock::begin_fixed_step() {
    ++fixed_steps_;
    return fixed_time();
}

}  // namespace astral
