/*
 * Checks which shots the bolt and sphere weapons create at each level, where they start and which
 * way they face. A test creates a weapon on a bare object, gives it named templates and fires it
 * through shoot; shots then finds the copies by template name. Copies stay in the world until
 * clear removes them, which matters when consecutive levels use the same template. The cooldown
 * test calls fire itself on each frame, because shoot would cancel the waiting time it measures.
 */
#include <gtest/gtest.h>

#include "combat/combat_fixture.h"
#include "player/bolt_weapon.h"
#include "player/sphere_weapon.h"

namespace astral {
namespace {

class ShotWeaponsTest : public testing::CombatTest {
protected:
    /// Copies of the named template, with their placement, in creation order.
    struct Shot {
        Vec3 position;
        Quat rotation;
    };
    // Copies the placements by value, so the result stays usable after clear has destroyed the
    // objects.
    std::vector<Shot> shots(const std::string& name) {
        std::vector<Shot> out;
        for (GameObject* copy : copies_named(name)) out.push_back({copy->transform().position(), copy->transform().rotation()});
        return out;
    }
    void clear(const std::string& name) {
        for (GameObject* copy : copies_named(name)) world.destroy(*copy);
        // Destroyed objects can still be found until a step has run. Without it the next level
        // would count the old shots too.
        step();
    }
    template <class W>
    W& weapon_at(Vec3 position, Quat rotation) {
        GameObject& object = world.create_object("weapon");
        object.transform().set_position(position);
        object.transform().set_rotation(rotation);
        return object.add_component<W>();
    }
    /// One shot at the current level, at the next frame.
    void shoot(Weapon& weapon) {
        // The step comes first so that a new weapon has had a frame before it fires. Resetting
        // NextFire then drops any cooldown left from the previous shot. No step follows, so shots
        // reads the placements as they were created.
        step();
        weapon.NextFire = 0;
        weapon.fire(0);
    }
};

TEST_F(ShotWeaponsTest, TheBoltFanWidensWithTheLevel) {
    BoltWeapon& bolt = weapon_at<BoltWeapon>({1, 0, 1}, Quat::identity());
    bolt.bullet = add_template("Bolt");
    bolt.bulletEnhanced = add_template("BoltEnhanced");
    bolt.sideFireOffset = {1, 0, 2};
    bolt.sideShotAngle_1 = 10;
    bolt.sideShotAngle_2 = 20;
    // C is the weapon's own position. R adds sideFireOffset, (1 + 1, 0, 1 + 2), and L mirrors its
    // X part, (1 - 1, 0, 1 + 2).
    const Vec3 C{1, 0, 1}, R{2, 0, 3}, L{0, 0, 3};
    struct Case {
        int level;
        const char* name;
        std::vector<std::pair<Vec3, float>> expected;  // point and heading, in order of creation
    };
    // Levels 2 and 3 angle their side shots by sideShotAngle_2 alone; sideShotAngle_1 joins at
    // level 4. Level 5 brings back the centre shot and changes the template.
    const Case cases[] = {
        {1, "Bolt", {{C, 0}}},
        {2, "Bolt", {{C, 0}, {R, 20}, {L, -20}}},
        {3, "Bolt", {{R, 0}, {L, 0}, {R, 20}, {L, -20}}},
        {4, "Bolt", {{R, 0}, {L, 0}, {R, 10}, {L, -10}, {R, 20}, {L, -20}}},
        {5, "BoltEnhanced", {{C, 0}, {R, 0}, {L, 0}, {R, 10}, {L, -10}, {R, 20}, {L, -20}}},
    };
    for (const Case& c : cases) {
        bolt.level = c.level;
        shoot(bolt);
        std::vector<Shot> made = shots(c.name);
        ASSERT_EQ(made.size(), c.expected.size()) << "level " << c.level;
        // Counting both templates together shows that the level did not fire the other one as
        // well.
        EXPECT_EQ(copies_named("Bolt").size() + copies_named("BoltEnhanced").size(), made.size()) << "one template";
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].position, c.expected[i].first) << "level " << c.level << " shot " << i;
            EXPECT_LT(angle_between(made[i].rotation, Quat::euler(0, c.expected[i].second, 0)), 1e-3f)
                << "level " << c.level << " shot " << i;
        }
        clear(c.name);
    }
}

TEST_F(ShotWeaponsTest, StraightBoltsTakeTheBankAndAngledOnesDoNot) {
    const Quat banked = Quat::euler(0, 0, 30);
    BoltWeapon& bolt = weapon_at<BoltWeapon>({}, banked);
    bolt.bullet = add_template("Bolt");
    bolt.sideShotAngle_1 = 10;
    bolt.sideShotAngle_2 = 20;
    bolt.level = 4;
    shoot(bolt);
    std::vector<Shot> made = shots("Bolt");
    ASSERT_EQ(made.size(), 6u);
    // At level 4 the shots come as straight right and left, then 10, -10, 20 and -20 degrees.
    // Shots 0 and 1 take the weapon's whole rotation, while 2 and 5 are built from the heading
    // alone and lose the 30 degree bank.
    EXPECT_LT(angle_between(made[0].rotation, banked), 1e-3f);
    EXPECT_LT(angle_between(made[1].rotation, banked), 1e-3f);
    EXPECT_LT(angle_between(made[2].rotation, Quat::euler(0, 10, 0)), 1e-3f);
    EXPECT_LT(angle_between(made[5].rotation, Quat::euler(0, -20, 0)), 1e-3f);
}

TEST_F(ShotWeaponsTest, AnInvalidLevelWarnsAndShootsNothing) {
    BoltWeapon& bolt = weapon_at<BoltWeapon>({}, Quat::identity());
    SphereWeapon& sphere = weapon_at<SphereWeapon>({}, Quat::identity());
    bolt.bullet = sphere.bullet = add_template("Shot");
    // The values just outside the valid levels 1 to 5.
    for (int level : {0, 6}) {
        for (PlayerWeapon* weapon : {static_cast<PlayerWeapon*>(&bolt), static_cast<PlayerWeapon*>(&sphere)}) {
            // Cleared for each weapon, so an earlier warning with the same text can't satisfy the
            // check.
            world.log().clear();
            weapon->level = level;
            shoot(*weapon);
            EXPECT_TRUE(logged(LogLevel::warning, "Invalid weapon level: " + std::to_string(level)));
            // shoot set NextFire to 0 just before, so a positive value can only come from this
            // call to fire.
            EXPECT_GT(weapon->NextFire, 0) << "the cooldown set by fire still counts";
        }
    }
    EXPECT_TRUE(copies_named("Shot").empty());
}

TEST_F(ShotWeaponsTest, SphereShotsLieFlatAndFollowTheLevel) {
    SphereWeapon& sphere = weapon_at<SphereWeapon>({2, 0, 1}, Quat::euler(20, 45, 30));
    sphere.bullet = add_template("Sphere");
    sphere.sphereArea = add_template("Area");
    sphere.sphereAreaEnhanced = add_template("AreaEnhanced");
    sphere.sphereAreaUltimate = add_template("AreaUltimate");
    // Indexed by level - 1. Levels 1 and 2 share a template, so the first shot must be cleared
    // before the second is counted.
    const char* expected[] = {"Sphere", "Sphere", "Area", "AreaEnhanced", "AreaUltimate"};
    for (int level = 1; level <= 5; ++level) {
        sphere.level = level;
        shoot(sphere);
        std::vector<Shot> made = shots(expected[level - 1]);
        ASSERT_EQ(made.size(), 1u) << "level " << level;
        EXPECT_EQ(made[0].position, (Vec3{2, 0, 1}));
        EXPECT_LT(angle_between(made[0].rotation, Quat::euler(0, 45, 0)), 1e-3f) << "only the heading is kept";
        clear(expected[level - 1]);
    }
}

TEST_F(ShotWeaponsTest, TheReducedSphereCooldownCountsFromTheShotAfterTheLevelUp) {
    SphereWeapon& sphere = weapon_at<SphereWeapon>({}, Quat::identity());
    sphere.bullet = add_template("Sphere");
    sphere.fireCooldown = 1;
    sphere.cooldownReducted = 0.4f;
    step();
    std::vector<float> shotTimes;
    while (shotTimes.size() < 4) {
        // A growing number of copies tells when a call really fired, so this test must not clear
        // them.
        size_t before = copies_named("Sphere").size();
        sphere.fire(0);
        if (copies_named("Sphere").size() > before) {
            shotTimes.push_back(world.time());
            if (shotTimes.size() == 1) sphere.level = 2;  // between the first and the second shot
        }
        step();
    }
    EXPECT_NEAR(shotTimes[1] - shotTimes[0], 1.02f, 1e-4f);
    // fire sets the next shot time before the level-2 shot lowers fireCooldown. Shot two therefore
    // still schedules shot three with the old 1 second, and only shot four comes after 0.4. Each
    // gap is one 0.02 s frame longer than its cooldown.
    EXPECT_NEAR(shotTimes[2] - shotTimes[1], 1.02f, 1e-4f) << "the first level-2 shot still waits the old cooldown";
    EXPECT_NEAR(shotTimes[3] - shotTimes[2], 0.42f, 1e-4f);
    EXPECT_EQ(sphere.fireCooldown, 0.4f);
}

}  // namespace
}  // namespace astral
