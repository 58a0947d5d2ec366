/*
 * Works out an explosion's shards afresh on every call, keeping no state between calls.
 * collect_debris seeds a generator from the object's handle, draw_path takes one shard's fixed
 * traits from it, and the particle system's age then gives the shard's place, size, turn and
 * colour. Results are appended to the caller's list, which is not cleared.
 */
#include "app/desktop/debris.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/geometry_batch.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/shader.h"

namespace astral {
namespace {

constexpr float kTurn = 6.2831853f;
const Color kEmber{0.2f, 0.07f, 0.05f, 1};

// Alpha is always 1, whatever the inputs hold, so shards stay opaque.
Color toward(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

/// What one shard is, drawn from the explosion's own generator in a fixed order.
struct ShardPath {
    float heading, reach, size, spin, phase, life;
};

// Six draws per shard, in this order: adding, dropping or swapping one changes the shards of every
// explosion.
ShardPath draw_path(Random& random, float radius) {
    ShardPath path{};
    path.heading = random.range(0.0f, kTurn);
    path.reach = radius * random.range(0.5f, 1.7f);
    path.size = radius * random.range(0.1f, 0.22f);
    path.spin = random.range(-9.0f, 9.0f);
    path.phase = random.range(0.0f, kTurn);
    path.life = random.range(0.55f, 1.0f);
    return path;
}

}  // namespace

void collect_debris(const ParticleSystem& particles, const Camera& camera, std::vector<Shard>& out) {
    float age = particles.age();
    if (particles.debris <= 0 || age >= kDebrisSeconds) return;
    Vec3 s = camera.world_to_screen(particles.transform().position());
    float flash = particles.flash > 0 ? particles.flash : 1.0f;
    // In pixels; only the x scale counts, and a flash of zero or less is taken as 1.
    float radius = flash * particles.transform().lossy_scale().x * camera.pixels_per_unit(s.z);
    const Material& material = particles.material();
    float brightness = material.shader ? material.shader->brightness : 1.0f;
    Color hot = toward(
        {material.color.r * brightness, material.color.g * brightness, material.color.b * brightness, 1},
        Color::white(), 0.5f);
    Handle id = particles.object().handle();
    Random random(uint64_t{id.generation} << 32 | id.index);
    for (int i = 0; i < particles.debris; ++i) {
        // Drawn before any skip below, so a vanished shard still uses up its numbers and the later
        // ones keep their paths.
        ShardPath path = draw_path(random, radius);
        // The shard's own progress from 0 to 1: with a life of 0.55 it ends after 0.66 s.
        float t = age / (kDebrisSeconds * path.life);
        if (t >= 1) continue;
        float travelled = path.reach * (1 - (1 - t) * (1 - t));  // thrown hard, slowing down
        float size = path.size * (1 - t * t);
        if (size < 0.75f) continue;
        Vec2 center{s.x + std::cos(path.heading) * travelled, s.y + std::sin(path.heading) * travelled};
        float turn = path.phase + path.spin * age;
        // A ragged triangle: three corners at uneven distances and angles.
        const float corners[3][2] = {{0, 1}, {2.3f, 0.55f}, {4.2f, 0.8f}};
        Shard shard{};
        for (int k = 0; k < 3; ++k) {
            float a = turn + corners[k][0];
            shard.points[k] = {center.x + std::cos(a) * size * corners[k][1],
                               center.y + std::sin(a) * size * corners[k][1]};
        }
        // The ember colour is reached at t = 0.8, before the shard is gone.
        shard.color = to_sdl(toward(hot, kEmber, std::min(t * 1.25f, 1.0f)));
        out.push_back(shard);
    }
}

}  // namespace astral
