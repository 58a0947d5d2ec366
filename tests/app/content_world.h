#pragma once
// The game's real scene and content, loaded into a headless world as the game would start, for scenario
// tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/game_setup.h"
#include "engine/core/world.h"

namespace astral::testing {

/// A headless world with the real content loaded; the log is quiet but keeps its lines.
inline std::unique_ptr<World> make_content_world() {
    Options options;
    options.headless = true;
    options.log_level = "off";
    options.content_dir = ASTRAL_SOURCE_DIR "/content";
    std::string error;
    std::unique_ptr<World> world = create_world(options, error);
    EXPECT_EQ(load_game(*world, options), 0) << error;
    world->log().set_keep_lines(true);
    return world;
}

}  // namespace astral::testing
