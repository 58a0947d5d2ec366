/*
 * Checks how a Rigidbody turns its velocities into movement and what it does with values that are
 * not finite. Both tests advance the world in steps of 0.02 seconds and compare the body's
 * position with one worked out by hand.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/test_world.h"

namespace astral {
namespace {

using RigidbodyTest = astral::testing::WorldTest;

TEST_F(RigidbodyTest, IntegratesVelocityAndAngularVelocityOverSteps) {
    GameObject& ship = world.create_object("ship");
    ship.transform().set_position({1, 0, 1});
    auto& body = ship.add_component<Rigidbody>();
    body.set_velocity({2, 0, -1});
    body.set_angular_velocity({0, std::numbers::pi_v<float> / 2, 0});  // a quarter turn per second

    step(25);  // half a second
    // 0.5 s at 2 and -1 units per second takes (1, 0, 1) to (2, 0, 0.5).
    EXPECT_NEAR(body.position().x, 2, 1e-4f);
    EXPECT_NEAR(body.position().z, 0.5f, 1e-4f);
    step(25);
    EXPECT_NEAR(body.position().x, 3, 1e-4f);
    EXPECT_NEAR(body.position().z, 0, 1e-4f);
    Vec3 forward = ship.transform().forward();
    EXPECT_NEAR(forward.x, 1, 1e-4f) << "a yaw of +90 degrees turns +Z onto +X";
    EXPECT_NEAR(forward.z, 0, 1e-4f);

    // The velocity is still 2 on X; without the switch, ten steps would carry the body to 3.4.
    body.set_enabled(false);
    step(10);
    EXPECT_NEAR(body.position().x, 3, 1e-4f) << "a disabled body stays put";
}

TEST_F(RigidbodyTest, RefusesNonFiniteValuesAndKeepsTheOldOnes) {
    GameObject& ship = world.create_object("ship");
    auto& body = ship.add_component<Rigidbody>();
    ship.add_component<SphereCollider>();
    body.set_velocity({0, 0, 1});
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    body.set_velocity({nan, 0, 0});
    body.set_angular_velocity({0, std::numeric_limits<float>::infinity(), 0});
    body.set_position({0, nan, 0});
    EXPECT_TRUE(logged(LogLevel::error, "Refused a non-finite velocity for the body of object 'ship'."));
    EXPECT_TRUE(logged(LogLevel::error, "Refused a non-finite angular velocity for the body of object 'ship'."));
    EXPECT_TRUE(logged(LogLevel::error, "Refused a non-finite position for object 'ship'."));
    EXPECT_EQ(body.velocity(), (Vec3{0, 0, 1}));
    // One second at the velocity kept from before the refused calls gives Z = 1, and the small
    // query at that place shows that the collider moved along.
    step(50);
    EXPECT_NEAR(body.position().z, 1, 1e-4f);
    EXPECT_EQ(world.physics().overlap_sphere({0, 0, 1}, 0.1f).size(), 1u);
}

}  // namespace
}  // namespace astral
