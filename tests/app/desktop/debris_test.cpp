/*
 * Checks the shards that collect_debris works out for an explosion, as screen points and without
 * drawing anything. The fixture puts a camera straight above the origin and creates blasts there
 * that emit no particles, so their size and shard count are the only settings that vary. Tests
 * advance the world to give a blast its age, then collect the shards and compare them or measure
 * their spread.
 */
#include "app/desktop/debris.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "support/test_world.h"

namespace astral {
namespace {

class DebrisTest : public testing::WorldTest {
protected:
    Camera* camera = nullptr;

    void SetUp() override {
        WorldTest::SetUp();
        GameObject& camera_object = world.create_object("Main Camera");
        camera_object.transform().set_position({0, 20, 0});
        camera_object.transform().set_rotation(Quat::euler(90, 0, 0));
        camera = &camera_object.add_component<Camera>();
        camera->orthographic_size = 10;  // 48 pixels a unit on 960 rows
    }
    ParticleSystem& blast(const std::string& name, float flash, int debris) {
        auto& particles = world.create_object(name).add_component<ParticleSystem>();
        // With no burst and no emission, the particles themselves play no part; flash sets the
        // size of the explosion and debris the number of shards.
        particles.burst = 0;
        particles.emission_rate = 0;
        particles.looping = false;
        particles.flash = flash;
        particles.debris = debris;
        return particles;
    }
    std::vector<Shard> shards(const ParticleSystem& particles) const {
        std::vector<Shard> out;
        collect_debris(particles, *camera, out);
        return out;
    }
    /// How far from the blast's centre (the middle of the screen) the farthest corner of a shard is, in
    /// pixels.
    static float spread(const std::vector<Shard>& shards) {
        float farthest = 0;
        for (const Shard& s : shards) {
            // The blast sits at the origin below the camera, so its centre falls on (270, 480),
            // the middle of a 540 by 960 screen.
            for (Vec2 p : s.points) farthest = std::max(farthest, std::hypot(p.x - 270, p.y - 480));
        }
        return farthest;
    }
};

TEST_F(DebrisTest, ShardsAreTheSameForTheSameObjectAndGoneAfterTheirTime) {
    ParticleSystem& particles = blast("Blast", 2, 8);
    step(5);
    std::vector<Shard> first = shards(particles);
    ASSERT_EQ(first.size(), 8u);
    std::vector<Shard> again = shards(particles);
    // The points are compared exactly: collecting twice at the same age must not draw on any
    // random state that moves on between calls.
    for (size_t i = 0; i < first.size(); ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(first[i].points[k], again[i].points[k]) << "shard " << i;
    }
    // Five steps have passed already, so this runs beyond the end of the shards' life and not just
    // up to it.
    run_for(kDebrisSeconds);
    EXPECT_TRUE(shards(particles).empty());
}

TEST_F(DebrisTest, ABiggerExplosionThrowsItsShardsFarther) {
    ParticleSystem& small = blast("Small", 1, 12);
    ParticleSystem& big = blast("Big", 7, 12);
    // Both blasts were created before these steps and have the same age, so only flash, 7 against
    // 1, can explain the difference in spread.
    step(20);
    EXPECT_GT(spread(shards(big)), spread(shards(small)) * 3);
    EXPECT_TRUE(shards(blast("None", 2, 0)).empty()) << "no debris asked for, none drawn";
}

}  // namespace
}  // namespace astral
