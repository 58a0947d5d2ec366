/*
 * Checks how a particle system emits, moves and ends its particles by advancing a test world in
 * fixed steps and reading the particle list and the playing and stopped flags. The helper hands
 * out a system at rest with emission off. A test then sets the fields it is about and calls play,
 * in that order, because a burst is emitted with the settings play finds.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include "engine/math/quat.h"
#include "support/test_world.h"

namespace astral {
namespace {

class ParticleSystemTest : public testing::WorldTest {
protected:
    /// A system that emits nothing until `play`, with particles that outlive the test.
    ParticleSystem& add_system(GameObject& object) {
        auto& particles = object.add_component<ParticleSystem>();
        particles.stop();  // it played on waking, with nothing to emit
        particles.emission_rate = 0;
        particles.lifetime = 100;
        particles.speed = 0;
        return particles;
    }
};

TEST_F(ParticleSystemTest, ABurstPlaysForItsDurationAndIsStoppedWhenTheLastParticleDies) {
    ParticleSystem& particles = add_system(world.create_object("spark"));
    particles.looping = false;
    particles.duration = 0.1f;
    particles.burst = 5;
    particles.lifetime = 0.5f;
    particles.play();
    // No step has run yet, so the burst must come out of play itself.
    EXPECT_EQ(particles.particles().size(), 5u);
    EXPECT_TRUE(particles.is_playing());

    // 0.12 s is past the 0.1 s cycle but short of the 0.5 s lifetime. The later 0.4 s brings the
    // total to 0.52 s, when the burst has died.
    run_for(0.12f);
    EXPECT_FALSE(particles.is_playing()) << "a cycle of 0.1 s has ended";
    EXPECT_FALSE(particles.is_stopped()) << "its particles still live";
    run_for(0.4f);
    EXPECT_TRUE(particles.is_stopped());
    EXPECT_TRUE(particles.particles().empty());
}

TEST_F(ParticleSystemTest, EmissionFollowsTheRateUpToTheCapUntilStoppedAndClearRemovesAll) {
    ParticleSystem& particles = add_system(world.create_object("trail"));
    particles.emission_rate = 50;
    particles.max_particles = 30;
    particles.play();
    run_for(0.2f);
    EXPECT_EQ(particles.particles().size(), 10u) << "50 a second for 0.2 s";
    // After 1.2 s the rate alone would have given 60 particles, and with a 100 s lifetime none has
    // died, so it is the cap that holds the count at 30.
    run_for(1);
    EXPECT_EQ(particles.particles().size(), 30u) << "never more than max_particles";

    particles.stop();
    particles.clear();
    // At 50 a second these five steps of 0.02 s would bring about five new particles if stop had
    // left the emission running.
    step(5);
    EXPECT_TRUE(particles.is_stopped());
}

TEST_F(ParticleSystemTest, LocalParticlesMoveAndTurnWithTheObjectWorldParticlesStay) {
    for (bool world_space : {true, false}) {
        SCOPED_TRACE(world_space ? "world space" : "local space");
        GameObject& ship = world.create_object("ship");
        ParticleSystem& particles = add_system(ship);
        particles.world_space = world_space;
        particles.radius = 0;
        particles.speed = 1;
        particles.spread = 0;  // straight ahead, along +Z
        particles.burst = 1;
        particles.play();
        step();
        const Vec3 emitted = particles.particles()[0].position;
        EXPECT_NEAR(emitted.z, 0.02f, 1e-5f);

        ship.transform().set_position({5, 0, 0});
        ship.transform().set_rotation(Quat::euler(0, 90, 0));  // forward turns from +Z to +X
        step();
        const ParticleSystem::Particle& p = particles.particles()[0];
        if (world_space) {
            EXPECT_NEAR(distance(p.position, emitted + Vec3{0, 0, 0.02f}), 0, 1e-5f);
        } else {
            // Two steps of 0.02 s at speed 1 make 0.04 along the ship's forward axis, which now
            // points to +X from x = 5.
            EXPECT_NEAR(distance(p.position, Vec3{5.04f, 0, 0}), 0, 1e-5f) << "carried along, then moved on";
            EXPECT_NEAR(distance(p.velocity, Vec3{1, 0, 0}), 0, 1e-5f);
        }
        world.destroy(ship);
        step();
    }
}

}  // namespace
}  // namespace astral
