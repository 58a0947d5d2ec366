#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "game/registry.h"

int main(int argc, char** argv) {
    float seconds = 5.0f;
    int fps = 60;
    uint64_t seed = 1;
    bool summary = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) seconds = std::strtof(argv[++i], nullptr);
        else if (arg == "--fps" && i + 1 < argc) fps = std::atoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--summary") summary = true;
    }
    astral::World world({seed});
    astral::register_engine_types(world.types());
    astral::register_game_types(world.types());
    int frames = static_cast<int>(seconds * static_cast<float>(fps));
    for (int i = 0; i < frames && !world.quit_requested(); ++i) world.frame(1.0f / static_cast<float>(fps));
    if (summary) {
        std::printf("frames: %llu\nfixed_steps: %llu\ngame_seconds: %g\n",
                    static_cast<unsigned long long>(world.frame_count()),
                    static_cast<unsigned long long>(world.fixed_step_count()), static_cast<double>(world.time()));
    }
    return 0;
}
