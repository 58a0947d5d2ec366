#pragma once
// The test world: build objects in code (or load a small fixture), step frames, inject input, read the log.

#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace astral::testing {

class WorldTest : public ::testing::Test {
protected:
    /// With the default frame step equal to the fixed step, each frame runs exactly one fixed step.
    static constexpr float kStep = 0.02f;

    World world{WorldSettings{1, kStep}};

    void step(int frames = 1, float dt = kStep) {
        for (int i = 0; i < frames; ++i) world.frame(dt);
    }
    /// Steps frames of `dt` until at least `seconds` of game time have passed.
    void run_for(float seconds, float dt = kStep) {
        double end = world.time_precise() + seconds - 1e-6;
        while (world.time_precise() < end) world.frame(dt);
    }
    Input& input() { return world.input(); }
    bool logged(LogLevel level, std::string_view text) const { return world_log().contains(level, text); }
    const Log& world_log() const { return const_cast<World&>(world).log(); }
    void script_random(std::vector<uint32_t> draws) {
        world.random().set_source(std::make_unique<ScriptedSource>(std::move(draws)));
    }

    void SetUp() override { world.log().set_stream(nullptr); }
};

}  // namespace astral::testing
