// Drawing the heavy scene of `astral --bench-draw` (turning meshes, 2,000 bullets with halos, an explosion, a
// beam and a full interface) into a 540 × 960 surface with SDL's software renderer, world step included:
// through the renderer only (0), and with flat fills, images and light written straight into the surface (1).
// docs/performance.md explains the figures.

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "app/desktop/frame_drawer.h"
#include "app/session/bench_scene.h"
#include "engine/core/world.h"

namespace astral {
namespace {

void BM_DrawHeavyScene(benchmark::State& state) {
    constexpr float kFrame = 1 / 60.0f;
    bool direct = state.range(0) != 0;
    if (TTF_Init() != 0) {
        state.SkipWithError("no SDL_ttf");
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer) {
        World world{WorldSettings{1, kFrame}};
        build_bench_scene(world);
        FrameDrawer drawer(renderer, direct ? surface : nullptr);
        for (auto _ : state) {
            world.frame(kFrame);
            drawer.draw(world);
            SDL_RenderFlush(renderer);
        }
        SDL_DestroyRenderer(renderer);
    } else {
        state.SkipWithError(SDL_GetError());
    }
    if (surface) SDL_FreeSurface(surface);
    TTF_Quit();
}
BENCHMARK(BM_DrawHeavyScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace astral
