// Physics in a busy moment of play: bullets (moving trigger spheres with bodies, 2,000 for the queries, 500
// to 10,000 for the fixed step), 100 enemies (boxes with bodies) and a boss-sized box spread over a 20 x 40
// field. Every layer pairs here: the step measures the pair search itself.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace astral {
namespace {

constexpr float kHalfWidth = 10, kHalfLength = 20;
constexpr int kQueryBullets = 2000, kEnemies = 100;
constexpr float kBulletSpeed = 8;
constexpr int kStepsPerLeg = 25;  // bullets turn back after this many steps, so that they stay in the field

class Field {
public:
    explicit Field(int bullets) : world(WorldSettings{7, 0.02f}) {
        world.log().set_stream(nullptr);
        for (int i = 0; i < kEnemies; ++i) add_enemy({1.2f, 0.5f, 1.2f});
        add_enemy({6.4f, 2.4f, 5.6f});
        for (int i = 0; i < bullets; ++i) add_bullet();
        world.frame(world.fixed_delta_time());
    }

    /// One frame of exactly one fixed step; bullets turn back every few steps.
    void step() {
        world.frame(world.fixed_delta_time());
        if (++steps_ % kStepsPerLeg == 0) {
            for (Rigidbody* b : bullets_) b->set_velocity(-b->velocity());
        }
    }
    Vec3 random_point() { return {world.random().range(-kHalfWidth, kHalfWidth), 0, world.random().range(-kHalfLength, kHalfLength)}; }
    Vec3 random_direction() {
        Vec2 d = world.random().inside_unit_circle();
        return Vec3{d.x, 0, d.y}.normalized();
    }

    World world;

private:
    void add_enemy(Vec3 size) {
        GameObject& enemy = world.create_object("enemy");
        enemy.set_tag("Enemy");
        enemy.transform().set_position(random_point());
        enemy.add_component<Rigidbody>().set_velocity({0, 0, -1});
        auto& hull = enemy.add_component<BoxCollider>();
        hull.size = size;
        hull.is_trigger = true;
    }
    void add_bullet() {
        GameObject& bullet = world.create_object("bullet");
        bullet.set_tag("Bullet");
        bullet.transform().set_position(random_point());
        auto& body = bullet.add_component<Rigidbody>();
        body.set_velocity(random_direction() * kBulletSpeed);
        bullets_.push_back(&body);
        auto& sphere = bullet.add_component<SphereCollider>();
        sphere.radius = 0.15f;
        sphere.is_trigger = true;
    }

    std::vector<Rigidbody*> bullets_;
    int steps_ = 0;
};

/// One fixed step of N bullets, the 100 enemies and the boss-sized box.
void BM_PhysicsStep(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    for (auto _ : state) field.step();
    state.counters["trigger_pairs"] = static_cast<double>(field.world.physics().trigger_pair_count());
    state.counters["us_per_bullet"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 1e-6 * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsStep)
    ->Unit(benchmark::kMicrosecond)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000);

void BM_10000Raycasts(benchmark::State& state) {
    Field field(kQueryBullets);
    std::vector<std::pair<Vec3, Vec3>> rays;
    for (int i = 0; i < 10000; ++i) rays.emplace_back(field.random_point(), field.random_direction());
    PhysicsWorld& physics = field.world.physics();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& [origin, direction] : rays) hits += physics.raycast(origin, direction, 30).has_value();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_10000Raycasts)->Unit(benchmark::kMillisecond);

void BM_1000OverlapSpheres(benchmark::State& state) {
    Field field(kQueryBullets);
    std::vector<Vec3> centres;
    for (int i = 0; i < 1000; ++i) centres.push_back(field.random_point());
    PhysicsWorld& physics = field.world.physics();
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (Vec3 c : centres) found += physics.overlap_sphere(c, 1.5f).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_1000OverlapSpheres)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace astral
