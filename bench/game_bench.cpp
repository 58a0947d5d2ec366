// The real game, loaded from content/ as `astral --headless` loads it: a frame of typical play with the
// autopilot at the controls, a heavy frame (500 to 10,000 live bullets, 100 enemies and a boss), the headless
// simulation speed, and the bare engine loop that the others are compared with. docs/performance.md explains
// the figures.

#include <benchmark/benchmark.h>

#include "app/headless/headless_game.h"
#include "combat/bullet.h"
#include "combat/damageable.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/widgets.h"

namespace astral {
namespace {

HeadlessGame::Setup setup(uint64_t seed, bool autopilot) {
    HeadlessGame::Setup s;
    s.seed = seed;
    s.autopilot = autopilot;
    s.content_dir = std::string(ASTRAL_SOURCE_DIR) + "/content";
    return s;
}

/// The menu up, a game started by its button, the ship past its immune start.
void start_game(HeadlessGame& game) {
    game.run_for(0.5);
    if (GameObject* start = game.world().find("Canvas/Menu/StartButton"))
        start->get_component<Button>()->click();
    game.run_for(4);
}

constexpr float kFrame = 1 / 60.0f;
constexpr int kHeavyEnemies = 100;

/// Stands in for an enemy ship or a boss: takes damage like one, does nothing else.
class BenchTarget : public Damageable {
    ASTRAL_COMPONENT(BenchTarget, Damageable)
};
ASTRAL_DEFINE_COMPONENT(BenchTarget);

/// An enemy-like template: a drawn body with a trigger box and a health model, taking the ship's bolts.
GameObject& enemy_like(World& world, const char* name, Vec3 size, float scale) {
    GameObject& enemy = world.create_template(name);
    enemy.set_tag("Enemy");
    enemy.transform().set_local_scale(Vec3::one() * scale);
    enemy.add_component<Rigidbody>();
    auto& box = enemy.add_component<BoxCollider>();
    box.is_trigger = true;
    box.size = size;
    enemy.add_component<MeshRenderer>().mesh = world.assets().find<Mesh>("fighter");
    enemy.add_component<BenchTarget>().maxHealth = 1 << 30;
    return enemy;
}

/// The heavy moment: `bullets` enemy bullets drifting slowly over the upper field, enemies and a boss that
/// the ship's bolts keep hitting. Bullets are slow enough to stay on screen for the whole measurement.
void fill_heavy_scene(World& world, int bullets) {
    // Mostly small ones, as the enemies fire them, spread over the screen above the ship.
    const char* kinds[] = {"EnemyBulletSmall", "EnemyBulletSmall", "EnemyBulletSmall", "EnemyBulletLarge",
                           "EnemyBulletAccel"};
    Random& random = world.random();
    for (int i = 0; i < bullets; ++i) {
        const GameObject* t = world.find_template(kinds[i % 5]);
        Vec3 at{random.range(-9.0f, 9.0f), 0, random.range(-7.0f, 16.0f)};
        GameObject& copy = world.instantiate(*t, at, Quat::euler(0, random.range(0.0f, 360.0f), 0));
        Bullet* bullet = copy.get_component<Bullet>();
        bullet->initialSpeed = 0.3f;
        bullet->acceleration = bullet->accAcceleration = 0;
    }
    GameObject& enemy = enemy_like(world, "BenchEnemy", {1.6f, 0.6f, 1.4f}, 1);
    for (int i = 0; i < kHeavyEnemies; ++i) {
        Vec3 at{-8 + 16.0f * static_cast<float>(i % 10) / 9, 0, 1 + 1.7f * static_cast<float>(i / 10)};
        world.instantiate(enemy, at, Quat::euler(0, 180, 0));
    }
    world.instantiate(enemy_like(world, "BenchBoss", {1.6f, 0.6f, 1.4f}, 4), {0, 0, 12},
                      Quat::euler(0, 180, 0));
    if (GameObject* ship = world.find_with_tag("Player")) ship->transform().set_position({0, 0, -12});
}

void BM_TypicalPlayFrame(benchmark::State& state) {
    HeadlessGame game(setup(3, true));
    if (!game.loaded()) return state.SkipWithError("the game did not load");
    game.run_for(30);  // into the game, past the menu and the first waves' arrival
    for (auto _ : state) game.run_frames(1);
    state.counters["objects"] = static_cast<double>(game.world().object_count());
}
BENCHMARK(BM_TypicalPlayFrame)->Unit(benchmark::kMicrosecond);

void BM_HeavyFrame(benchmark::State& state) {
    HeadlessGame game(setup(1, false));
    if (!game.loaded()) return state.SkipWithError("the game did not load");
    start_game(game);
    fill_heavy_scene(game.world(), static_cast<int>(state.range(0)));
    game.run_frames(1);
    for (auto _ : state) game.run_frames(1);
    state.counters["us_per_bullet"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1e-6 * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bullets"] = game.count("Bullet");
    state.counters["enemies"] = game.count("Enemy");
    state.counters["objects"] = game.count();
    state.counters["trigger_pairs"] = static_cast<double>(game.world().physics().trigger_pair_count());
}
BENCHMARK(BM_HeavyFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000);

/// Game seconds per wall second of the whole game headless, autopilot included; one iteration is one second.
void BM_HeadlessSimulationSpeed(benchmark::State& state) {
    HeadlessGame game(setup(5, true));
    if (!game.loaded()) return state.SkipWithError("the game did not load");
    double game_seconds = 0;
    for (auto _ : state) {
        double before = game.world().time_precise();
        game.run_for(1);
        game_seconds += game.world().time_precise() - before;
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessSimulationSpeed)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace
}  // namespace astral
