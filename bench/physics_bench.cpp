// Physics in a busy moment of play: 2,000 bullets (moving trigger spheres with bodies) and 100 enemies (boxes with
// bodies) spread over a 20 x 40 field.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace astral {
namespace {

constexpr float kHalfWidth = 10, kHalfLength = 20;
constexpr int kBullets = 2000, kEnemies = 100;
constexpr float kBulletSpeed = 8;
constexpr int kStepsPerLeg = 25;  // bullets turn back after this many steps, so that they stay in the field

class Field {
public:
    Field() : world(WorldSettings{7, 0.02f}) {
        world.log().set_stream(nullptr);
        for (int i = 0; i < kEnemies; ++i) add_enemy();
        for (int i = 0; i < kBullets; ++i) add_bullet();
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
    void add_enemy() {
        GameObject& enemy = world.create_object("enemy");
        enemy.set_tag("Enemy");
        enemy.transform().set_position(random_point());
        enemy.add_component<Rigidbody>().set_velocity({0, 0, -1});
        auto& hull = enemy.add_component<BoxCollider>();
        hull.size = {1.2f, 0.5f, 1.2f};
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

void BM_FixedStep2000Bullets100Enemies(benchmark::State& state) {
    Field field;
    for (auto _ : state) field.step();
    state.counters["trigger_pairs"] = static_cast<double>(field.world.physics().trigger_pair_count());
}
BENCHMARK(BM_FixedStep2000Bullets100Enemies)->Unit(benchmark::kMicrosecond);

void BM_10000Raycasts(benchmark::State& state) {
    Field field;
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
    Field field;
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
