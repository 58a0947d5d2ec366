/*
 * Tests what player weapons have in common: the fire cooldown, aiming, levels and experience, and
 * the side muzzle points. ProbeWeapon stands in for a real weapon, and its doFire only notes the
 * angle of each shot that fire or aimFire lets through, so the tests can count shots and read
 * angles. The fixture puts one such weapon into an otherwise plain world, and the tests step that
 * world to move game time on.
 */
#include "player/player_weapon.h"

#include <gtest/gtest.h>

#include "combat/combat_fixture.h"

namespace astral {
namespace {

/// Records the shots that fire() lets through.
class ProbeWeapon : public PlayerWeapon {
    ASTRAL_COMPONENT(ProbeWeapon, PlayerWeapon)
public:
    std::vector<float> shots;
    Vec3 rightPoint() {
        // Recomputes the points from the weapon's present position; without this the stored value
        // could date from before a move.
        updateSideFirePosition();
        return _posRightFire;
    }
    Vec3 leftPoint() {
        updateSideFirePosition();
        return _posLeftFire;
    }

protected:
    Routine doFire(float fireOffsetAngle) override {
        shots.push_back(fireOffsetAngle);
        // Makes this a coroutine that ends without waiting for a frame, so a shot is on record as
        // soon as fire returns.
        co_return;
    }
};
ASTRAL_DEFINE_COMPONENT(ProbeWeapon);

class PlayerWeaponTest : public testing::CombatTest {
protected:
    // Must stay declared before weapon, which is initialised from it; members are initialised in
    // order of declaration.
    GameObject& object = world.create_object("weapon");
    ProbeWeapon& weapon = object.add_component<ProbeWeapon>();
};

TEST_F(PlayerWeaponTest, FireWaitsForTheCooldownAndShootsOncePerFrame) {
    EXPECT_EQ(weapon.NextFire, 0);
    weapon.fire(0);
    EXPECT_TRUE(weapon.shots.empty()) << "at game time 0 the time is not past NextFire";
    step();
    // Even without a cooldown the mark is set to the present time, and the time has to be past it,
    // so a second call in the same frame is refused.
    weapon.fireCooldown = 0;
    weapon.fire(0);
    weapon.fire(0);
    EXPECT_EQ(weapon.shots.size(), 1u) << "game time does not move within a frame";

    weapon.fireCooldown = 0.5f;
    step();
    weapon.fire(0);
    const float firstShot = world.time();
    int shotsAfter = 0;
    float secondShot = 0;
    // Long enough for the shots at about 0.52 and 1.04 s, and too short for a third at about 1.56
    // s.
    while (world.time() < firstShot + 1.2f) {
        step();
        size_t before = weapon.shots.size();
        weapon.fire(0);
        if (weapon.shots.size() > before && ++shotsAfter == 1) secondShot = world.time();
    }
    EXPECT_EQ(shotsAfter, 2) << "one shot per 0.5 s";
    EXPECT_NEAR(secondShot - firstShot, 0.52f, 1e-4f) << "the first frame after the mark";
}

TEST_F(PlayerWeaponTest, AimFireTurnsTowardTheTarget) {
    step();
    struct Case {
        Vec3 target;
        float angle;
    };
    // Angles run clockwise from the positive z axis seen from above, and a target on the left
    // gives 270 rather than -90.
    const Case cases[] = {{{0, 0, 5}, 0}, {{5, 0, 0}, 90}, {{-5, 0, 0}, 270}};
    for (const Case& c : cases) {
        GameObject& target = world.create_object("target");
        target.transform().set_position(c.target);
        // Clears the mark left by the previous case, whose cooldown would otherwise swallow this
        // shot.
        weapon.NextFire = 0;
        weapon.aimFire(target);
        ASSERT_FALSE(weapon.shots.empty());
        EXPECT_NEAR(weapon.shots.back(), c.angle, 1e-3f);
        world.destroy(target);
        step();
    }
    weapon.NextFire = 0;
    weapon.aimFire(Ref<GameObject>{});
    EXPECT_EQ(weapon.shots.size(), 3u) << "no target, no shot";
}

TEST_F(PlayerWeaponTest, ExperienceGainsOneLevelPerCall) {
    struct Case {
        const char* name;
        int startLevel;
        int startExperience;
        std::vector<int> gains;
        int level;
        int experience;
        bool lastGained;
    };
    // A gain subtracts what the new level needs: 500 at level 1 leaves 500 - 100 = 400. That is
    // already enough for level 3 at 300, but it takes another call: 401 - 300 = 101. Reaching
    // level 5 subtracts nothing and cuts 1050 to 1000.
    const Case cases[] = {
        {"99 at level 1", 1, 0, {99}, 1, 99, false},
        {"100 at level 1", 1, 0, {100}, 2, 0, true},
        {"500 gives one level", 1, 0, {500}, 2, 400, true},
        {"the surplus counts at the next gain", 1, 0, {500, 1}, 3, 101, true},
        {"the top level holds 1000", 4, 900, {150}, 5, 1000, true},
        {"nothing beyond the top level", 5, 1000, {50}, 5, 1000, false},
    };
    for (const Case& c : cases) {
        weapon.level = c.startLevel;
        weapon.experience = c.startExperience;
        bool gained = false;
        for (int exp : c.gains) gained = weapon.addExperience(exp);
        EXPECT_EQ(weapon.level, c.level) << c.name;
        EXPECT_EQ(weapon.experience, c.experience) << c.name;
        EXPECT_EQ(gained, c.lastGained) << c.name;
    }
}

TEST_F(PlayerWeaponTest, ExpForLevel) {
    // These are the costs of reaching each level from the one before; levels outside 1 to 5 give
    // 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 100}, {3, 300}, {4, 500}, {5, 1000}, {6, 0}};
    for (auto [level, needed] : cases) EXPECT_EQ(weapon.getExpForLevel(level), needed) << level;
    weapon.level = 3;
    EXPECT_EQ(weapon.getExpForNextLevel(), 500);
    EXPECT_FALSE(weapon.isMaxLevel());
}

TEST_F(PlayerWeaponTest, EveryCopyStartsAtLevelOneAndALevelUpLeavesAHaloOnTheWeapon) {
    GameObject& original = add_template("weapon");
    ProbeWeapon& templated = original.add_component<ProbeWeapon>();
    // Values a copy must not take over, so that its level 1 and 0 experience can only come from
    // its own start.
    templated.level = 4;
    templated.experience = 70;
    templated.HaloUpgrade = add_template("halo");
    original.transform().set_position({2, 0, 3});

    ProbeWeapon& copy = *world.instantiate(original).get_component<ProbeWeapon>();
    EXPECT_EQ(copy.level, 1);
    EXPECT_EQ(copy.experience, 0);
    ASSERT_TRUE(copy.addExperience(100));
    std::vector<GameObject*> halos = copies_named("halo");
    ASSERT_EQ(halos.size(), 1u);
    EXPECT_EQ(halos[0]->transform().parent(), &copy.transform());
    EXPECT_EQ(halos[0]->transform().position(), (Vec3{2, 0, 3}));
}

TEST_F(PlayerWeaponTest, SideMuzzlePointsMirrorTheOffsetWithoutItsHeight) {
    weapon.sideFireOffset = {1, 0.5f, 2};
    EXPECT_EQ(weapon.rightPoint(), (Vec3{1, 0.5f, 2}));
    EXPECT_EQ(weapon.leftPoint(), (Vec3{-1, 0, 2}));
    // The points move with the weapon: the right one is 3 + 1 = 4 and -1 + 2 = 1, the left one 3 -
    // 1 = 2 with the same depth.
    object.transform().set_position({3, 0, -1});
    EXPECT_EQ(weapon.rightPoint(), (Vec3{4, 0.5f, 1}));
    EXPECT_EQ(weapon.leftPoint(), (Vec3{2, 0, 1}));
}

}  // namespace
}  // namespace astral
