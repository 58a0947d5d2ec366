/*
 * Fixes the conventions of the math types with small worked cases: the direction of each turn, the
 * order of Euler angles, the units of angles and the limits of the scalar helpers. Rotations are
 * mostly judged by where they send a vector, since different angles can describe the same
 * rotation. The last test pins down single-precision rounding.
 */
#include <gtest/gtest.h>

#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "support/vec_near.h"

namespace astral {
namespace {

using testing::expect_near;
constexpr float kEps = 1e-4f;

struct TurnCase {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

TEST(Euler, TurnsAboutWorldAxes) {
    const TurnCase cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // yaw +90: +Z onto +X
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // pitch +90: +Z onto -Y
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},   // roll +90: +X onto +Y
    };
    for (const TurnCase& c : cases) expect_near(Quat::euler(c.euler) * c.input, c.expected, kEps);
}

// The case tells the orders apart: with yaw first and roll last, +X would go to -Z, then +Y, and
// end at -X.
TEST(Euler, RollThenPitchThenYaw) {
    // Roll first: +X goes to +Y under the roll, then pitch 90 turns +Y onto +Z, then yaw 90 turns +Z onto +X.
    expect_near(Quat::euler(90, 90, 90) * Vec3{1, 0, 0}, {1, 0, 0}, kEps);
}

TEST(Euler, AnglesRoundTripInRange) {
    const Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {45, 300, 170}, {0, 359.5f, 0}, {80, 0, 5}};
    for (Vec3 e : cases) {
        // Angles come back in the range from 0 up to but not including 360, so -10 returns as 350,
        // and a round trip need not give the same numbers.
        Vec3 back = Quat::euler(e).euler_angles();
        for (float v : {back.x, back.y, back.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // Same rotation, whatever representation came back.
        for (Vec3 axis : {Vec3::right(), Vec3::up(), Vec3::forward()}) {
            expect_near(Quat::euler(back) * axis, Quat::euler(e) * axis, kEps);
        }
    }
    expect_near(Quat::euler(-10, -20, -30).euler_angles(), {350, 340, 330}, 1e-3f);
}

TEST(Euler, FromToRotationHeading) {
    struct Case {
        Vec3 target;
        float heading;
    };
    const Case cases[] = {{{0, 0, 5}, 0}, {{5, 0, 0}, 90}, {{-5, 0, 0}, 270}};
    for (const Case& c : cases) {
        float y = Quat::from_to_rotation(Vec3::forward(), c.target).euler_angles().y;
        EXPECT_NEAR(y, c.heading, 1e-3f) << c.target.x;
    }
}

TEST(Rotation, LookRotationAndRotateTowards) {
    Quat down = Quat::look_rotation({0, 0, -1}, Vec3::up());
    expect_near(down.forward(), {0, 0, -1}, kEps);
    expect_near(down.up(), {0, 1, 0}, kEps);
    // Looking straight down needs another up vector, because the world's up would be parallel to
    // the view.
    expect_near(Quat::look_rotation({0, -1, 0}, {0, 0, 1}).up(), {0, 0, 1}, kEps);

    // This overload for vectors takes its limit in radians, while Quat::rotate_towards below takes
    // degrees. A limit larger than the angle left stops at the target, as the call with kPi shows.
    Vec3 turned = rotate_towards({0, 0, 1}, {1, 0, 0}, kPi / 4, 0);
    expect_near(turned, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}, kEps);
    expect_near(rotate_towards({0, 0, 1}, {1, 0, 0}, kPi, 0), {1, 0, 0}, kEps);
    float q = angle_between(Quat::rotate_towards(Quat::identity(), Quat::euler(0, 90, 0), 30), Quat::identity());
    EXPECT_NEAR(q, 30, 1e-2f);
}

TEST(Mathf, Helpers) {
    EXPECT_EQ(lerp(2, 10, 0.5f), 6);
    // The factor is clamped to 1; without that the result would be 18.
    EXPECT_EQ(lerp(2, 10, 2), 10);
    EXPECT_EQ(clamp(5, 0, 3), 3);
    EXPECT_FLOAT_EQ(repeat(370, 360), 10);
    EXPECT_FLOAT_EQ(repeat(-10, 360), 350);
    EXPECT_EQ(sign(0), 1);
    EXPECT_EQ(sign(-0.5f), -1);
    for (float x = -3; x < 3; x += 0.37f) {
        float n = perlin_noise(x, 0.5f * x);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 1);
    }
    EXPECT_EQ(perlin_noise(1.3f, 2.7f), perlin_noise(1.3f, 2.7f));
}

TEST(Float, SinglePrecisionFactor) {
    // The game's numbers depend on float rounding: 1 + 0.1 x 14 in single precision.
    float f = 1.0f;
    // Adds step by step on purpose, since each addition rounds. The sum ends just under 2.4, so
    // ten times it truncates to 23 and not 24.
    for (int i = 0; i < 14; ++i) f += 0.1f;
    EXPECT_EQ(f, 2.3999999f);
    EXPECT_EQ(static_cast<int>(f * 10), 23);
}

}  // namespace
}  // namespace astral
