#include "app/session/game_setup.h"

#include <SDL.h>

#include <cstdio>

#include <iostream>

#include "ads/house_ads.h"
#include "app/session/bench_scene.h"
#include "app/session/build_identity.h"
#include "engine/ads/house_ad_client.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_cache.h"
#include "engine/audio/mixing_audio.h"
#include "engine/audio/openal_audio.h"
#include "engine/audio/sound_library.h"
#include "engine/content/content_commands.h"
#include "engine/core/file_settings_store.h"
#ifdef __EMSCRIPTEN__
#include "app/session/web/browser_settings_store.h"
#endif
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/net/http_client.h"
#include "game/registry.h"
#include "online/replay.h"
#include "online/scores_address.h"

namespace astral {
namespace {

/// Sound as the run wants it: mixed into memory (stereo, limited as a device's output is) for --render-audio,
/// a device on the desktop, silence headless.
void choose_audio(World& world, const Options& options) {
    if (!options.render_audio_file.empty()) {
        world.set_audio(
            std::make_unique<MixingAudio>(MixSettings{.channels = 2, .limiter = LimiterSettings{}}));
    } else if (!runs_headless(options)) {
        world.set_audio(make_openal_audio(world.log()));
    }
}

/// Clips are rendered only when something will be heard, and kept in the user's cache for the next start.
SoundLoading sound_loading(World& world) {
    return SoundLoading{.render = world.audio().plays_sound(), .cache_dir = default_clip_cache_dir()};
}

/// The highscore service when an address is set, and the house-ad network with its own seed.
void connect_services(World& world, const Options& options) {
    if (!options.offline && configure_scores_url(world.settings(), world.log(), options.scores_url))
        world.set_http(make_http_client(http_timeouts(world.settings(), world.log())));
    HouseAdSettings ads = house_ad_settings(world.settings(), world.log());
    ads.seed = options.seed;
    world.set_ads(std::make_unique<HouseAdClient>(world, house_ad_layout(house_ad_content()), ads));
}

/// Makes `store` the world's kept options, read now, with the --set values over them for this run.
void keep_settings(World& world, const Options& options, std::unique_ptr<SettingsStore> store) {
    store->load(world.log());
    for (const auto& [key, value] : options.settings) store->override_for_run(key, value);
    world.set_stored_settings(std::move(store));
}

/// The options kept between runs: in --settings-file, else in the browser's storage on the web, or in the
/// user's data folder on the desktop (beside the score database that ./play keeps,
/// ~/.local/share/astral-vanguard on Linux); a headless run keeps none unless asked. Values given with --set
/// win for this run.
void install_settings_store(World& world, const Options& options) {
    std::string path = options.settings_file;
    // Screenshots and the drawing benchmark show the game as it starts, whatever a player kept.
    const bool kept_by_player = !runs_headless(options) && options.screenshot_file.empty() && !options.bench_draw;
#ifdef __EMSCRIPTEN__
    // In a browser the player's options live in the browser's storage for the page's origin.
    if (path.empty() && kept_by_player) {
        keep_settings(world, options, std::make_unique<BrowserSettingsStore>("astral-vanguard.options"));
        return;
    }
#endif
    if (path.empty() && kept_by_player) {
        if (char* folder = SDL_GetPrefPath("", "astral-vanguard")) {
            path = std::string(folder) + "options.txt";
            SDL_free(folder);
        }
    }
    if (path.empty()) return;
    keep_settings(world, options, std::make_unique<FileSettingsStore>(path));
}

ContentOptions content_options(const Options& options) {
    return ContentOptions{.content_dir = options.content_dir, .scene_file = options.scene_file};
}

}  // namespace

bool runs_headless(const Options& options) { return options.headless || !options.render_audio_file.empty(); }

std::unique_ptr<World> create_world(const Options& options, std::string& error) {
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
    for (const auto& [key, value] : options.settings) world->settings().set(key, value);
    return world;
}

int load_game(World& world, const Options& options) {
    install_settings_store(world, options);
    choose_audio(world, options);
    if (options.bench_draw) {
        build_bench_scene(world);
        return 0;
    }
    if (!load_sounds(world.assets(), options.content_dir, world.log(), sound_loading(world))) {
        std::fprintf(stderr, "astral: the sounds in '%s' have mistakes (see above)\n", options.content_dir.c_str());
        return kContentErrorStatus;
    }
    connect_services(world, options);
    world.settings().set(std::string(BUILD_SETTING), build_identity(options.content_dir));
    ContentReport report = load_content(world, content_options(options));
    if (!report.ok()) {
        print_errors(report, std::cerr);
        return kContentErrorStatus;
    }
    return 0;
}

int run_content_command(const Options& options) {
    ContentOptions content = content_options(options);
    if (options.check_content && !options.check_content->empty()) content.content_dir = *options.check_content;
    ContentSetup setup = [&content](World& world) {
        world.log().set_print_level(LogLevel::warning);  // the scene's start-up notes are not the check's output
        register_engine_types(world.types());
        register_game_types(world.types());
        load_sounds(world.assets(), content.content_dir, world.log(),
                    SoundLoading{.render = false, .cache_dir = {}});
    };
    if (options.check_content) return check_content(content, setup, std::cout, std::cerr);
    return dump_template_command(content, options.dump_template, setup, std::cout, std::cerr);
}

int finish_game(World& world, const Options& options) {
    if (options.render_audio_file.empty()) return 0;
    auto* mixer = dynamic_cast<MixingAudio*>(&world.audio());
    return mixer && mixer->write_wav(options.render_audio_file, world.log()) ? 0 : 1;
}

}  // namespace astral
