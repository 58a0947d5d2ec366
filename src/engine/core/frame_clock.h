#pragma once
// The frame clock: real time in, "run N fixed steps, then one update" out.
//
// Game time follows the time scale; a frame's real step is clamped to max_frame_delta before scaling, so a long
// frame (a stall, a breakpoint) runs at most enough fixed steps to cover that much game time and game time lags
// behind instead of spiralling. Fixed steps are counted, so their times are exact multiples of fixed_delta.

#include <cstdint>

namespace astral {

class FrameClock {
public:
    explicit FrameClock(float fixed_delta = 0.02f, float max_frame_delta = 1.0f / 3.0f)
        : fixed_delta_(fixed_delta), max_frame_delta_(max_frame_delta) {}

    /// Starts a frame of `real_dt` real seconds at `time_scale`; returns the number of fixed steps to run.
    int begin_frame(float real_dt, float time_scale);
    /// Advances to the next fixed step of this frame and returns its game time.
    double begin_fixed_step();

    double game_time() const { return game_time_; }
    float delta_time() const { return delta_; }
    double fixed_time() const { return static_cast<double>(fixed_steps_) * fixed_delta_; }
    float fixed_delta() const { return fixed_delta_; }
    void set_fixed_delta(float dt) { fixed_delta_ = dt; }
    double real_time() const { return real_time_; }
    float real_delta() const { return real_delta_; }
    uint64_t frame() const { return frame_; }
    uint64_t fixed_steps() const { return fixed_steps_; }

private:
    float fixed_delta_;
    float max_frame_delta_;
    double game_time_ = 0;
    float delta_ = 0;
    double real_time_ = 0;
    float real_delta_ = 0;
    uint64_t frame_ = 0;
    uint64_t fixed_steps_ = 0;
};

}  // namespace astral
