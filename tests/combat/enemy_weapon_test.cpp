/*
 * Checks how an enemy weapon spreads its bullets over an angle, where they start and how its
 * pauses space them in time. The fixture keeps one weapon for a whole test, so each table row sets
 * the fields it depends on, resets NextFire, fires and removes its bullets. Results are read from
 * the copies of the bullet template, whose order of creation gives the order of the shots.
 */
#include "combat/enemy_weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "combat/combat_fixture.h"
#include "engine/math/mathf.h"

namespace astral {
namespace {

class EnemyWeaponTest : public testing::CombatTest {
protected:
    GameObject& object = world.create_object("gun");
    EnemyWeapon& weapon = object.add_component<EnemyWeapon>();

    void SetUp() override {
        CombatTest::SetUp();
        weapon.bullet = add_template("EnemyShot", "Bullet");
        weapon.shotPerFire = 1;
        // Runs the weapon's set-up once, so that the tests can call fire() directly afterwards.
        step();
    }
    void aim(float heading) { object.transform().set_rotation(Quat::euler(0, heading, 0)); }
    /// Headings of the bullets made so far, in degrees within [0, 360), in order of creation.
    std::vector<float> headings() {
        std::vector<float> out;
        for (GameObject* copy : copies_named("EnemyShot")) {
            Vec3 f = copy->transform().forward();
            // atan2 gives negative angles for the left half, so a full turn is added before the
            // wrap: -45 becomes 315.
            out.push_back(repeat(std::atan2(f.x, f.z) * kRad2Deg + 360, 360));
        }
        return out;
    }
    void expect_headings(std::vector<float> expected, const char* name) {
        std::vector<float> made = headings();
        ASSERT_EQ(made.size(), expected.size()) << name;
        for (size_t i = 0; i < made.size(); ++i) {
            // Compares angles around the circle, so that a heading of 359.9995 counts as 0.0005
            // away from 0 and not as almost a full turn.
            float difference = repeat(made[i] - repeat(expected[i], 360) + 180, 360) - 180;
            EXPECT_NEAR(difference, 0, 1e-3f) << name << " bullet " << i;
        }
    }
    void clear() {
        for (GameObject* copy : copies_named("EnemyShot")) world.destroy(*copy);
        // The step carries out the removal, so the next row counts only its own bullets.
        step();
    }
};

TEST_F(EnemyWeaponTest, FansAreCentredOnTheHeadingPlusTheOffset) {
    struct Case {
        const char* name;
        int bulletPerShot;
        float range;
        float heading, offset;
        std::vector<float> expected;
    };
    // An open fan has a bullet on both edges: 3 over 90 are 90 / 2 = 45 apart. On a full circle
    // the edges coincide, so 4 bullets are 360 / 4 = 90 apart and start at -180. In the turned fan
    // the centre is 30 + 10 = 40.
    const Case cases[] = {
        {"3 over 90", 3, 90, 0, 0, {-45, 0, 45}},
        {"4 over a full circle", 4, 360, 0, 0, {-180, -90, 0, 90}},
        {"4 over 400 is a full circle", 4, 400, 0, 0, {-180, -90, 0, 90}},
        {"a range of 0 shoots single bullets", 5, 0, 0, 0, {0}},
        {"one bullet per shot", 1, 90, 0, 0, {0}},
        {"no bullets per shot is still one", 0, 90, 0, 0, {0}},
        {"heading and offset turn the fan", 3, 90, 30, 10, {-5, 40, 85}},
        {"heading and offset turn a single bullet", 1, 0, 200, 100, {300}},
    };
    for (const Case& c : cases) {
        weapon.bulletPerShot = c.bulletPerShot;
        weapon.shotAngleRange = c.range;
        aim(c.heading);
        weapon.NextFire = 0;
        weapon.fire(c.offset);
        expect_headings(c.expected, c.name);
        clear();
    }
    EXPECT_EQ(weapon.shotAngleRange, 0) << "the last case set it";
    weapon.shotAngleRange = 400;
    weapon.bulletPerShot = 2;
    weapon.NextFire = 0;
    weapon.fire(0);
    EXPECT_EQ(weapon.shotAngleRange, 360) << "the field itself is cut to a full circle";
}

TEST_F(EnemyWeaponTest, BulletsStartOnThePlayPlaneAndLevel) {
    object.transform().set_position({1, 3, 2});
    // The gun is raised, pitched and rolled, and only its heading of 0 may reach the bullet.
    object.transform().set_rotation(Quat::euler(30, 0, 20));
    weapon.fire(0);
    std::vector<GameObject*> made = copies_named("EnemyShot");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->transform().position(), (Vec3{1, 0, 2}));
    EXPECT_NEAR(made[0]->transform().forward().y, 0, 1e-5f) << "no tilt or roll";
}

TEST_F(EnemyWeaponTest, NoShotsFireNothing) {
    weapon.shotPerFire = 0;
    weapon.fire(0);
    step(10);
    EXPECT_TRUE(copies_named("EnemyShot").empty());
}

TEST_F(EnemyWeaponTest, ShotAndBulletIntervalsPaceThePattern) {
    const float frame = 1.0f / 64;  // divides the intervals exactly
    struct Case {
        const char* name;
        int shots, bullets;
        float shotInterval, bulletInterval;
        std::vector<float> times;  // after the fire call
    };
    // The pause after a bullet also follows the last one of a fan. In the slow fans the third
    // bullet leaves at 0.25 s, and the next fan starts 0.125 + 0.25 s later, at 0.625 s.
    const Case cases[] = {
        {"single bullets", 3, 1, 0.25f, 0, {0, 0.25f, 0.5f}},
        {"slow fans", 2, 3, 0.25f, 0.125f, {0, 0.125f, 0.25f, 0.625f, 0.75f, 0.875f}},
        {"no pauses", 2, 3, 0, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        weapon.shotPerFire = c.shots;
        weapon.bulletPerShot = c.bullets;
        weapon.shotAngleRange = 90;
        weapon.shotInterval = c.shotInterval;
        weapon.bulletInterval = c.bulletInterval;
        weapon.NextFire = 0;
        const float fired = world.time();
        weapon.fire(0);
        // Bullets that exist right after the call get time 0. In the loop, resize() adds an entry
        // with the current time for each new bullet and leaves the older entries alone, which
        // works as long as no bullet disappears.
        std::vector<float> times(copies_named("EnemyShot").size(), 0.0f);
        // Runs well past the last expected bullet at 0.875 s, so that surplus ones would show up
        // in the count.
        while (world.time() < fired + 1.5f) {
            step(1, frame);
            times.resize(copies_named("EnemyShot").size(), world.time() - fired);
        }
        ASSERT_EQ(times.size(), c.times.size()) << c.name;
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.times[i], 1e-4f) << c.name << " " << i;
        clear();
    }
}

TEST_F(EnemyWeaponTest, AimedFireCentresThePatternOnTheTarget) {
    // The gun points away from the target on purpose: the fan must be centred on the direction to
    // the target, 90, and not on 180. Three bullets over 60 degrees are 30 apart.
    aim(180);  // pointing down the screen
    GameObject& target = world.create_object("target");
    target.transform().set_position({5, 0, 0});
    weapon.bulletPerShot = 3;
    weapon.shotAngleRange = 60;
    weapon.aimFire(target);
    expect_headings({60, 90, 120}, "toward +X");
}

}  // namespace
}  // namespace astral
