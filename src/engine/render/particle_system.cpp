/*
 * Emits particles and advances them once per update, drawing randomness from the world's
 * generator. play() resets the clocks and emits the burst; update() then carries, moves, ages and
 * removes the live particles before it emits new ones, so a new particle first moves on the next
 * update. stop() ends emission only, and the particles already out live on until their lifetime
 * ends or clear() drops them.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(ParticleSystem, ASTRAL_FIELD(play_on_awake), ASTRAL_FIELD(looping),
                        ASTRAL_FIELD(duration), ASTRAL_FIELD(emission_rate), ASTRAL_FIELD(burst),
                        ASTRAL_FIELD(max_particles), ASTRAL_FIELD(lifetime), ASTRAL_FIELD(speed),
                        ASTRAL_FIELD(spread), ASTRAL_FIELD(radius), ASTRAL_FIELD(start_size),
                        ASTRAL_FIELD(end_size), ASTRAL_FIELD(end_color), ASTRAL_FIELD(world_space),
                        ASTRAL_FIELD(flash), ASTRAL_FIELD(debris));

void ParticleSystem::awake() {
    Renderer::awake();
    if (play_on_awake) play();
}

void ParticleSystem::play() {
    // Calling play() while already playing neither restarts the clocks nor repeats the burst.
    if (playing_) return;
    playing_ = true;
    elapsed_ = 0;
    age_ = 0;
    emit_debt_ = 0;
    emit(burst);
    remember_placement();
}

void ParticleSystem::stop() {
    playing_ = false;
}

void ParticleSystem::clear() {
    particles_.clear();
}

void ParticleSystem::emit(int count) {
    Random& random = world().random();
    Vec3 origin = transform().position();
    Quat rotation = transform().rotation();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < max_particles; ++i) {
        Vec3 dir = random.inside_unit_sphere().normalized();
        if (dir == Vec3{}) dir = Vec3::forward();
        if (spread < 180.0f) {
            // Pull the direction into the cone about the forward axis.
            Vec3 fwd = rotation.forward();
            // Spread 0 gives exactly forward; 90 gives t = 0.5, an even mix that halves each
            // direction's angle from forward.
            float t = spread / 180.0f;
            dir = (fwd * (1 - t) + dir * t).normalized();
        }
        Particle p;
        // The start offset lies along the flight direction, so particles move straight away from
        // the origin when speed is positive.
        p.position = origin + dir * (radius * random.value());
        p.velocity = dir * speed;
        p.lifetime = lifetime;
        particles_.push_back(p);
    }
}

void ParticleSystem::remember_placement() {
    last_position_ = transform().position();
    last_rotation_ = transform().rotation();
}

void ParticleSystem::follow_object() {
    Vec3 position = transform().position();
    Quat turn = transform().rotation() * last_rotation_.inverse();
    for (Particle& p : particles_) {
        // Rotates the offset from the old origin by the turn since the last placement, then adds
        // it to the new origin.
        p.position = position + turn * (p.position - last_position_);
        p.velocity = turn * p.velocity;
    }
}

void ParticleSystem::update() {
    float dt = world().delta_time();
    // Must run before remember_placement(), which overwrites the old placement it compares
    // against.
    if (!world_space) follow_object();
    remember_placement();
    for (Particle& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    age_ += dt;
    if (!playing_) return;
    elapsed_ += dt;
    emit_debt_ += emission_rate * dt;
    // Fractions carry over: at 20 per second and 0.016 s steps the debt grows by 0.32, so the
    // fourth step reaches 1.28, emits one and keeps 0.28. Particles refused by max_particles are
    // not owed later.
    int count = static_cast<int>(emit_debt_);
    emit_debt_ -= static_cast<float>(count);
    emit(count);
    if (!looping && elapsed_ >= duration) playing_ = false;
}

}  // namespace astral
