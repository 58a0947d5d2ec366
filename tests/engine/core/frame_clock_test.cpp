/*
 * Feeds sequences of real frame times to a FrameClock with 0.02 s steps and compares the steps
 * each frame runs and the game time reached. The caller's part is to begin as many fixed steps as
 * begin_frame returned, before the next frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/frame_clock.h"

namespace astral {
namespace {

struct ClockCase {
    const char* name;
    std::vector<float> frames;  // real seconds
    float time_scale;
    std::vector<int> steps;     // fixed steps run by each frame
    double game_time;           // after the last frame
};

TEST(FrameClock, FrameTimeSequences) {
    const ClockCase cases[] = {
        {"steady 50 Hz", {0.02f, 0.02f, 0.02f}, 1, {1, 1, 1}, 0.06},
        {"60 Hz frames on 50 Hz steps", {1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f}, 1,
         {0, 1, 1, 1, 1, 1}, 0.1},
        {"long frame clamped to a third of a second", {2.0f}, 1, {16}, 1.0 / 3.0},
        {"time scale 0 freezes", {0.02f, 0.5f}, 0, {0, 0}, 0},
        {"slow motion", {0.02f, 0.02f, 0.02f, 0.02f}, 0.25f, {0, 0, 0, 1}, 0.02},
    };
    for (const ClockCase& c : cases) {
        FrameClock clock(0.02f);
        std::vector<int> steps;
        for (float dt : c.frames) {
            // Time short of a full step carries over: at scale 0.25 a 0.02 s frame adds 0.005 s,
            // so only the fourth frame runs a step.
            int n = clock.begin_frame(dt, c.time_scale);
            steps.push_back(n);
            for (int i = 0; i < n; ++i) clock.begin_fixed_step();
        }
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_NEAR(clock.game_time(), c.game_time, 1e-6) << c.name;
        EXPECT_LE(clock.fixed_time(), clock.game_time() + 1e-6) << c.name;
    }
}

}  // namespace
}  // namespace astral
