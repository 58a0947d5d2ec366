#pragma once
// The game's real scene and content, loaded into a headless world as the game would start, for scenario
// tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/cli/command_line.h"
#include "app/session/game_setup.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sound_library.h"
#include "engine/content/content_loader.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "game/registry.h"

namespace astral::testing {

/// The game's types, sounds and content loaded into `world` as start-up does, without connecting any service (the
/// test brings its own).
inline ContentReport load_game_content(World& world) {
    register_engine_types(world.types());
    register_game_types(world.types());
    const std::string content = ASTRAL_SOURCE_DIR "/content";
    const SoundLoading sounds{.render = world.audio().plays_sound(), .cache_dir = {}};
    EXPECT_TRUE(load_sounds(world.assets(), content, world.log(), sounds));
    return load_content(world, ContentOptions{.content_dir = content, .scene_file = {}});
}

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
