/*
 * Checks the behaviour common to enemy ships and the flight of two kinds, one that turns toward
 * the player and one that swings from side to side. A plain subclass isolates the common part:
 * boundaries, roll, contact damage, score and the last weapon. Tests configure a ship, step once
 * to run its set-up, then let time pass and read its body's velocity, its transform and the number
 * of bullets. Random durations are pinned by ranges with equal ends, so the moments at which a
 * phase changes are known.
 */
#include "combat/enemy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat/enemy_fixture.h"
#include "combat/targeting_enemy.h"
#include "combat/wander_enemy.h"
#include "engine/math/mathf.h"

namespace astral {
namespace {

/// An enemy with no flight pattern of its own: only what every enemy ship does.
class PlainEnemy : public Enemy {
    ASTRAL_COMPONENT(PlainEnemy, Enemy)
};
ASTRAL_DEFINE_COMPONENT(PlainEnemy);

using EnemyShipTest = testing::EnemyTest;

/// How far the heading of `forward` is from `degrees`, in (-180, 180].
float off_heading(Vec3 forward, float degrees) {
    // Heading 0 is +Z and 90 is +X, hence atan2 of x over z. Adding 180 before the wrap and taking
    // it off afterwards gives the short way round: a heading of -170 against 180 becomes -170,
    // wraps to 190 and yields 10, not -350.
    return repeat(std::atan2(forward.x, forward.z) * kRad2Deg - degrees + 180, 360) - 180;
}
/// Facing down the screen, exactly: the sign of a ship's X stays that of its start.
constexpr Quat kFacingDown{0, 1, 0, 0};

TEST_F(EnemyShipTest, StaysOnThePlaneWithinItsBoundary) {
    struct Case {
        const char* name;
        Limit boundaryZ;
        Vec3 start, expected;
    };
    // The sign of boundaryZ.max switches the Z limit on or off. With {-3, 0} a ship at Z -30 stays
    // there, while {-3, 5} pulls one at -7 back to -3. X is limited in all rows and Y is always
    // brought to 0.
    const Case cases[] = {
        {"no Z limit while boundaryZ.max is 0", {-3, 0}, {2, 1, -30}, {2, 0, -30}},
        {"no Z limit while boundaryZ.max is negative", {-9, -1}, {2, 0, 4}, {2, 0, 4}},
        {"Z above the range", {-3, 5}, {0, 0, 9}, {0, 0, 5}},
        {"Z below the range", {-3, 5}, {0, 0, -7}, {0, 0, -3}},
        {"X right of the range", {-3, 5}, {12, 0, 1}, {6, 0, 1}},
        {"X left of the range", {0, 0}, {-12, -2, 1}, {-6, 0, 1}},
    };
    for (const Case& c : cases) {
        PlainEnemy& enemy = add_enemy<PlainEnemy>(c.start);
        enemy.boundaryX = {-6, 6};
        enemy.boundaryZ = c.boundaryZ;
        step();
        Vec3 position = enemy.transform().position();
        EXPECT_EQ(position.x, c.expected.x) << c.name;
        EXPECT_EQ(position.y, c.expected.y) << c.name;
        EXPECT_EQ(position.z, c.expected.z) << c.name;
        // The ship is removed before the next row starts, so that two ships never share the field.
        world.destroy(enemy.object());
        step();
    }
}

TEST_F(EnemyShipTest, RollsWithItsSidewaysSpeedOrAtItsRotateSpeed) {
    PlainEnemy& tilting = add_enemy<PlainEnemy>({-3, 0, 0});
    tilting.tiltFactor = 10;
    PlainEnemy& spinning = add_enemy<PlainEnemy>({3, 0, 0});
    spinning.rotateSpeed = 90;
    step();
    // The roll is the sideways speed times the tilt factor, here 2 x 10 = 20 degrees. It depends
    // on the speed alone and so stays at 20 however long the ship flies.
    body(tilting).set_velocity({2, 0, 0});
    // Read after the set-up step, since that step may already have turned the ship.
    const float rollBefore = spinning.transform().euler_angles().z;
    step(50);  // one second of 0.02 s steps
    EXPECT_NEAR(tilting.transform().euler_angles().z, 20, 1e-3f);
    EXPECT_NEAR(spinning.transform().euler_angles().z, rollBefore + 90, 1e-2f);
    // Another 3.5 s at 90 degrees a second add 315, so the total is 405 degrees, which reads as
    // 45.
    step(175);
    EXPECT_NEAR(spinning.transform().euler_angles().z, rollBefore + 45, 1e-2f) << "wraps at 360";
    EXPECT_NEAR(tilting.transform().euler_angles().z, 20, 1e-3f);
}

TEST_F(EnemyShipTest, ContactHurtsOnlyThePlayerByTheScaledMaximumHealth) {
    testing::Hull& player = add_player({0, 0, 0});
    testing::Hull& bystander = add_body("Rock", "Asteroid", {5, 0, 0}).add_component<testing::Hull>();
    bystander.maxHealth = 100;
    // Steps once before the enemies exist, so both hulls have their full health when the contact
    // happens.
    step();
    PlainEnemy& rammer = add_enemy<PlainEnemy>({0, 0, 0});
    // Scaled before its set-up: the maximum of 10 becomes 15, and that is what the player loses,
    // 100 - 15 = 85.
    rammer.SetDifficulty(1.5f);
    // Overlaps the bystander just as the first ship overlaps the player, so the tag is what
    // decides who is hurt.
    PlainEnemy& other = add_enemy<PlainEnemy>({5, 0, 0});
    step();
    EXPECT_EQ(player.health(), 85) << "10 scaled by 1.5";
    EXPECT_EQ(bystander.health(), 100);
    EXPECT_EQ(rammer.health(), 15) << "the ship takes nothing";
    EXPECT_TRUE(rammer.object().active_self());
    EXPECT_FALSE(rammer.object().marked_for_destroy());
    EXPECT_EQ(other.health(), 10);
}

TEST_F(EnemyShipTest, DestroyedItAddsTheScaledScoreShowsTheTemplateScoreAndFiresItsLastWeapon) {
    add_popup_manager();
    // The factor applies to the score that is added, 100 x 1.5 = 150, while the popup shows the
    // plain 100.
    manager.setDifficultyFactorForTest(1.5f);
    PlainEnemy& enemy = add_enemy<PlainEnemy>({2, 0, 4});
    enemy.score = 100;
    EnemyWeapon& last = add_weapon(enemy, 5);
    last.shotPerFire = 2;
    // The pause splits the burst: the first shot leaves within the fatal call, and the second
    // would be due 0.5 s later, when the ship and the weapon below it are gone.
    last.shotInterval = 0.5f;
    enemy.weaponOnDestroy = last;
    step();

    enemy.applyDamage(10);
    EXPECT_EQ(manager.score(), 150);
    EXPECT_EQ(popups(), std::vector<std::string>{"100"});
    EXPECT_EQ(shots(), 1u) << "the part before the weapon's first pause leaves at once";
    step();
    EXPECT_EQ(world.find("Enemy"), nullptr);
    run_for(1);
    EXPECT_EQ(shots(), 1u) << "the rest ends with the ship";
}

TEST_F(EnemyShipTest, WithoutAPopupManagerTheScoreIsStillGiven) {
    PlainEnemy& enemy = add_enemy<PlainEnemy>();
    enemy.score = 40;
    step();
    enemy.applyDamage(10);
    EXPECT_TRUE(logged(LogLevel::error, "Can't find the PopupTextManager."));
    EXPECT_EQ(manager.score(), 40);
    EXPECT_TRUE(enemy.object().marked_for_destroy());
}

TEST_F(EnemyShipTest, WithoutAGameManagerItLogsAndStillFlies) {
    // The fixture always makes a manager, so this test removes it and steps before the enemy looks
    // for one. The manager reference must not be used from here on.
    world.destroy(manager.object());
    step();
    WanderEnemy& enemy = add_enemy<WanderEnemy>();
    enemy.forwardSpeed = 3;
    step();
    EXPECT_TRUE(logged(LogLevel::error, "Can't find the GameManager."));
    // The ship keeps its default rotation, so forward is +Z here and not down the screen.
    EXPECT_NEAR(body(enemy).velocity().z, 3, 1e-6f);
}

class TargetingEnemyTest : public testing::EnemyTest {
protected:
    // Builds a ship that faces down the screen, waits exactly one second and then descends at
    // verticalSpeed. Pass 0 for the speed to watch only the turning.
    TargetingEnemy& make(Vec3 position = {0, 0, 10}, float verticalSpeed = 2) {
        TargetingEnemy& enemy = add_enemy<TargetingEnemy>(position);
        enemy.transform().set_rotation(kFacingDown);
        enemy.verticalSpeed = verticalSpeed;
        enemy.durationStart = {1, 1};
        return enemy;
    }
};

TEST_F(TargetingEnemyTest, WaitsThenDescendsAndFiresAfterTheFiringDelay) {
    add_player({0, 0, -10});
    TargetingEnemy& enemy = make();
    enemy.firingDelay = 1;
    enemy.weapons = {add_weapon(enemy, 0.5f), add_weapon(enemy, 0.5f)};
    step();
    // The waits stop just short of each one-second mark and then cross it. The start delay ends
    // first, and the firing delay is counted from there, so the first shots come about two seconds
    // after creation.
    run_for(0.96f);
    EXPECT_EQ(body(enemy).velocity(), Vec3{}) << "initialSpeed 0: still during the start delay";
    EXPECT_EQ(enemy.transform().position().z, 10);
    run_for(0.04f);
    EXPECT_EQ(body(enemy).velocity(), (Vec3{0, 0, -2}));
    run_for(0.96f);
    EXPECT_EQ(shots(), 0u);
    run_for(0.04f);
    EXPECT_EQ(shots(), 2u) << "each weapon's first shot one second after the delay";
    // The wait is slightly longer than the cooldown of 0.5 s, which lets each of the two weapons
    // fire once more.
    run_for(0.52f);
    EXPECT_EQ(shots(), 4u);
}

TEST_F(TargetingEnemyTest, AnInitialSpeedMovesItFromCreation) {
    TargetingEnemy& enemy = make();
    enemy.initialSpeed = 5;
    step();
    EXPECT_EQ(body(enemy).velocity(), (Vec3{0, 0, -5}));
}

TEST_F(TargetingEnemyTest, FollowsThePlayerOnlyWhileTheShipIsOnThePlane) {
    // At the same Z as the enemy and 10 to its right, the player lies at heading 90. Moving it to
    // X -10 gives -90, and (0, 0, 0) gives 180.
    testing::Hull& player = add_player({10, 0, 10});
    TargetingEnemy& enemy = make({0, 0, 10}, 0);
    step();
    run_for(0.96f);
    EXPECT_NEAR(off_heading(enemy.transform().forward(), 180), 0, 1e-3f) << "no turn during the start delay";
    run_for(0.06f);
    EXPECT_NEAR(off_heading(enemy.transform().forward(), 90), 0, 1e-3f);

    // A Y of 10 takes the player off the play plane, so the enemy must ignore the new X even
    // though the object still exists.
    player.transform().set_position({-10, 10, 10});
    step(5);
    EXPECT_NEAR(off_heading(enemy.transform().forward(), 90), 0, 1e-3f)
        << "parked for respawn: keeps its facing";
    player.transform().set_position({-10, 0, 10});
    step(2);
    EXPECT_NEAR(off_heading(enemy.transform().forward(), -90), 0, 1e-3f)
        << "back on the plane: follows again";
    player.transform().set_position({0, 0, 0});
    step(2);
    EXPECT_NEAR(off_heading(enemy.transform().forward(), 180), 0, 1e-3f);
    EXPECT_EQ(body(enemy).velocity(), Vec3{}) << "turning leaves the velocity alone";
}

TEST_F(TargetingEnemyTest, TargetingOnceTurnsAtTheFirstFrameTheShipIsOnThePlane) {
    testing::Hull& player = add_player({10, 10, 10});
    TargetingEnemy& enemy = make({0, 0, 10}, 0);
    enemy.enabledTargetingOnce = true;
    step();
    // The start delay is over after 1.1 s, so only the parked player can still be holding back the
    // single turn.
    run_for(1.1f);
    EXPECT_NEAR(off_heading(enemy.transform().forward(), 180), 0, 1e-3f) << "the ship is parked";
    player.transform().set_position({10, 0, 10});
    step(2);
    EXPECT_NEAR(off_heading(enemy.transform().forward(), 90), 0, 1e-3f);
    player.transform().set_position({-10, 0, 10});
    step(5);
    EXPECT_NEAR(off_heading(enemy.transform().forward(), 90), 0, 1e-3f) << "never again";
}

TEST_F(TargetingEnemyTest, WithoutAPlayerItLogsAndKeepsFlyingAndFiring) {
    TargetingEnemy& enemy = make();
    enemy.weapons = {add_weapon(enemy, 0.5f)};
    step();
    run_for(1.1f);
    EXPECT_TRUE(logged(LogLevel::info, "Can't find the object of player."));
    EXPECT_EQ(body(enemy).velocity(), (Vec3{0, 0, -2}));
    EXPECT_EQ(shots(), 1u);
}

class WanderEnemyTest : public testing::EnemyTest {
protected:
    // Fixes the cycle: 0.5 s of start delay, then one second sideways at 3 and one second straight
    // in turn, with 4 units a second of descent throughout. The tests vary the start position and
    // the minZ at which the descent ends.
    WanderEnemy& make(Vec3 position, float minZ) {
        WanderEnemy& enemy = add_enemy<WanderEnemy>(position);
        enemy.transform().set_rotation(kFacingDown);
        enemy.forwardSpeed = 4;
        enemy.wanderSpeed = 3;
        enemy.minZ = minZ;
        enemy.durationStart = {0.5f, 0.5f};
        enemy.durationHorizontal = {1, 1};
        enemy.durationStraight = {1, 1};
        return enemy;
    }
};

TEST_F(WanderEnemyTest, SwingsTowardTheCentreLine) {
    struct Case {
        const char* name;
        float x;
        float sideways;
    };
    const Case cases[] = {{"at X = 0", 0, -3}, {"right of the centre", 2, -3}, {"left of the centre", -2, 3}};
    for (const Case& c : cases) {
        WanderEnemy& enemy = make({c.x, 0, 10}, 0);
        step();
        EXPECT_NEAR(body(enemy).velocity().z, -4, 1e-5f) << c.name << ": flies forward from creation";
        // Passes the start delay, so the sideways phase has just begun. One more second ends it
        // and leads into the straight phase.
        run_for(0.5f);
        EXPECT_NEAR(body(enemy).velocity().x, c.sideways, 1e-6f) << c.name;
        EXPECT_NEAR(body(enemy).velocity().z, -4, 1e-5f) << c.name;
        run_for(1);
        EXPECT_EQ(body(enemy).velocity().x, 0) << c.name << ": straight phase";
        world.destroy(enemy.object());
        step();
    }
}

TEST_F(WanderEnemyTest, AStraightPhaseAtOrBelowMinZStopsTheDescentForGood) {
    WanderEnemy& hovering = make({0, 0, 8}, 6);
    WanderEnemy& diving = make({20, 0, 8}, 0);
    step();
    // The 1.5 s cover the start delay and the first sideways phase, so this is the start of the
    // first straight phase, when minZ is compared.
    run_for(1.5f);  // 1.5 s at 4 down: Z is 2, at or below minZ
    EXPECT_EQ(body(hovering).velocity(), Vec3{});
    EXPECT_NEAR(body(diving).velocity().z, -4, 1e-5f) << "minZ 0 never stops the descent";
    float depth = hovering.transform().position().z;
    run_for(1);
    // The side of the swing depends on where the ship is relative to the centre line, so only the
    // size of the speed is checked.
    EXPECT_NEAR(std::abs(body(hovering).velocity().x), 3, 1e-6f) << "still swings sideways";
    EXPECT_EQ(body(hovering).velocity().z, 0);
    // Several more phases pass, and Z must match exactly, which shows that no later phase takes up
    // the descent again.
    run_for(3);
    EXPECT_EQ(hovering.transform().position().z, depth);
}

TEST_F(WanderEnemyTest, FiresAllItsWeaponsFromTheStart) {
    WanderEnemy& enemy = make({0, 0, 10}, 0);
    enemy.weapons = {add_weapon(enemy, 0.5f), add_weapon(enemy, 1)};
    step();
    EXPECT_EQ(shots(), 2u) << "no initial delay";
    run_for(1.1f);
    // The first weapon fires at 0, 0.5 and 1 s and the second at 0 and 1 s, five shots in all.
    EXPECT_EQ(shots(), 5u) << "each at its own steady rate, none skipped";
}

}  // namespace
}  // namespace astral
