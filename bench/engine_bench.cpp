// The bare engine loop: updates, routines and template copies.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace astral {
namespace {

class Ticker : public Component {
    ASTRAL_COMPONENT(Ticker, Component)
public:
    float value = 0;

protected:
    void update() override { value += world().delta_time(); }
};
ASTRAL_DEFINE_COMPONENT(Ticker, ASTRAL_FIELD(value));

class Idle : public Component {
    ASTRAL_COMPONENT(Idle, Component)
};
ASTRAL_DEFINE_COMPONENT(Idle);

/// The engine's frame with nothing of the game: the given number of objects, each with one component that updates
/// (0, the typical play frame's count, the heavy frame's count, and 5,000).
void BM_BareEngineLoop(benchmark::State& state) {
    World world;
    world.log().set_stream(nullptr);
    for (int64_t i = 0; i < state.range(0); ++i) world.create_object("o").add_component<Ticker>();
    world.frame(1 / 60.0f);
    for (auto _ : state) world.frame(1 / 60.0f);
}
BENCHMARK(BM_BareEngineLoop)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(260)->Arg(2570)->Arg(5000);

Routine wait_long(World&) {
    for (;;) co_await wait_seconds(1000.0f);
}

void BM_FrameWith2000WaitingRoutines(benchmark::State& state) {
    World world;
    Idle& host = world.create_object("host").add_component<Idle>();
    for (int i = 0; i < 2000; ++i) host.start_routine(wait_long(world));
    for (auto _ : state) world.frame(1 / 60.0f);
}
BENCHMARK(BM_FrameWith2000WaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_Instantiate1000AndDestroyPerFrame(benchmark::State& state) {
    World world;
    GameObject& tmpl = world.create_template("bullet");
    tmpl.set_tag("Bullet");
    tmpl.add_component<Ticker>();
    world.create_object("child", &tmpl).add_component<Idle>();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            GameObject& copy = world.instantiate(tmpl, {static_cast<float>(i), 0, 0}, Quat::identity());
            world.destroy(copy);
        }
        world.frame(1 / 60.0f);
    }
}
BENCHMARK(BM_Instantiate1000AndDestroyPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace astral
