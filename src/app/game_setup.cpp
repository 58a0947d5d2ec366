#include "app/game_setup.h"

#include "app/bench_scene.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "game/registry.h"

namespace astral {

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
    return world;
}

int load_game(World& world, const Options& options) {
    if (options.bench_draw) build_bench_scene(world);
    return 0;
}

}  // namespace astral
