/*
 * Carries a run from its options to its result: `create_world`, then `load_game`, then, after
 * playing, `finish_game`, with the same options each time. The first reports failure by a null
 * world and a message, the others by a code other than 0.
 */
#include "app/game_setup.h"

#include <cstdio>

#include "app/bench_scene.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixing_audio.h"
#include "engine/audio/openal_audio.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "game/registry.h"

namespace astral {
namespace {

/// Sound as the run wants it: mixed into memory for --render-audio, a device on the desktop, silence headless.
void choose_audio(World& world, const Options& options) {
    // Rendering to a file is tested first because it also counts as headless; a plain headless run
    // leaves the world's audio as it was.
    if (!options.render_audio_file.empty()) world.set_audio(std::make_unique<MixingAudio>());
    else if (!runs_headless(options)) world.set_audio(make_openal_audio(world.log()));
}

}  // namespace

bool runs_headless(const Options& options) { return options.headless || !options.render_audio_file.empty(); }

std::unique_ptr<World> create_world(const Options& options, std::string& error) {
    // The level is parsed before anything is built, so a wrong option costs nothing.
    LogLevel level;
    if (!Log::parse_level(options.log_level, level)) {
        error = "--log-level takes info, warning, error or off, not '" + options.log_level + "'";
        return nullptr;
    }
    auto world = std::make_unique<World>(WorldSettings{.seed = options.seed});
    world->log().set_print_level(level);
    world->log().set_keep_lines(false);  // counted for the summary; a long run must not grow with its log
    register_engine_types(world->types());
    register_game_types(world->types());
    return world;
}

int load_game(World& world, const Options& options) {
    choose_audio(world, options);
    // The bench scene returns before the sounds are loaded, so it runs without a content
    // directory.
    if (options.bench_draw) {
        build_bench_scene(world);
        return 0;
    }
    if (!load_sounds(world.assets(), options.content_dir, world.log())) {
        std::fprintf(stderr, "astral: the sounds in '%s' have mistakes (see above)\n", options.content_dir.c_str());
        return 2;
    }
    return 0;
}

int finish_game(World& world, const Options& options) {
    if (options.render_audio_file.empty()) return 0;
    // The cast gives null if `load_game` never installed the mixer; that and a failed write both
    // return 1.
    auto* mixer = dynamic_cast<MixingAudio*>(&world.audio());
    return mixer && mixer->write_wav(options.render_audio_file, world.log()) ? 0 : 1;
}

}  // namespace astral
