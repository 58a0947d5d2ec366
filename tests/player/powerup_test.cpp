/*
 * Checks how a crystal moves and what it gives the ship. The movement tests drop copies of one
 * shared crystal template near a bare object tagged Player and read the velocity the first physics
 * step sets. The effect tests use the full ship, calling doPowerup directly or placing a copy on
 * the ship so that contact collects it. Popup texts, log lines and the surviving copies then show
 * whether each crystal acted once and went away.
 */
#include "player/powerup.h"

#include <gtest/gtest.h>

#include "player/ship_fixture.h"

namespace astral {
namespace {

class PowerupTest : public testing::ShipTest {
protected:
    // Initialised after the base class is constructed, so the world and the template helpers that
    // make_crystal uses already exist.
    ExpCrystal& crystal = make_crystal();

    ExpCrystal& make_crystal() {
        ExpCrystal& original = add_crystal_template<ExpCrystal>("Crystal");
        original.verticalSpeed = 2;
        original.rotateFactor = 3;
        original.experience = 50;
        return original;
    }
    // Gives the crystals a target with only a tag and a position. It adds no controller or
    // collider, so the movement tests see the pull without a crystal being collected.
    GameObject& add_player(Vec3 position) {
        GameObject& player = world.create_object("player");
        player.set_tag("Player");
        player.transform().set_position(position);
        return player;
    }
    /// A crystal copy after its first physics step.
    Rigidbody& drop_at(Vec3 position) {
        GameObject& copy = world.instantiate(crystal.object(), position, Quat::identity());
        step();
        return *copy.get_component<Rigidbody>();
    }
};

TEST_F(PowerupTest, FallsAndSpinsWhileNoShipIsNear) {
    Rigidbody& body = drop_at({0, 0, 0});
    EXPECT_EQ(body.velocity(), (Vec3{0, 0, -2}));
    EXPECT_GT(body.angular_velocity().length(), 0);
    // The spin is only bounded by rotateFactor, 3 here; neither its axis nor its exact speed is
    // fixed.
    EXPECT_LE(body.angular_velocity().length(), 3.0f);
}

TEST_F(PowerupTest, TheShipPullsWithinFiveUnitsFasterTheCloserItIs) {
    add_player({0, 0, 0});
    struct Case {
        Vec3 position;
        Vec3 velocity;
    };
    // The pull speed is 30 divided by the distance, aimed at the ship. From (3, 0, 4) that is 6
    // along (-0.6, 0, -0.8), from 1 unit it is 30 and from half a unit 60. The last point is about
    // 5.008 away, so verticalSpeed applies instead.
    const Case cases[] = {
        {{3, 0, 4}, {-3.6f, 0, -4.8f}},  // exactly 5 away: pulled at 30 / 5
        {{0, 0, 1}, {0, 0, -30}},
        {{0, 0.5f, 0}, {0, -60, 0}},  // distance is measured in 3D
        {{3, 0, 4.01f}, {0, 0, -2}},  // just beyond the range: falls
    };
    for (const Case& c : cases) {
        Rigidbody& body = drop_at(c.position);
        EXPECT_NEAR(distance(body.velocity(), c.velocity), 0, 1e-4f) << c.position.x << "," << c.position.z;
        world.destroy(body.object());
    }
}

TEST_F(PowerupTest, AShipParkedAboveThePlanePullsNothing) {
    add_player({0, 10, 0});
    Rigidbody& body = drop_at({0, 0, 1});
    // In half a second the crystal falls from z = 1 to about z = 0, right below the ship, where
    // the distance is still 10 and so out of range.
    run_for(0.5f);
    EXPECT_EQ(body.velocity(), (Vec3{0, 0, -2}));
}

// At distance 0 the offset has no direction and 30 / 0 is not finite, so the pull has to be
// skipped and the fall velocity stays.
TEST_F(PowerupTest, OnTopOfTheShipTheVelocityIsKept) {
    add_player({1, 0, 1});
    Rigidbody& body = drop_at({1, 0, 1});
    EXPECT_EQ(body.velocity(), (Vec3{0, 0, -2})) << "no direction to pull in";
    EXPECT_EQ(world_log().count(LogLevel::error), 0u) << "nothing non-finite reached the body";
}

TEST_F(PowerupTest, WithoutAShipThePowerupKeepsItsLastVelocity) {
    GameObject& player = add_player({0, 0, 0});
    Rigidbody& body = drop_at({0, 0, 2});
    world.destroy(player);
    step();  // the ship is still reachable during the step it was destroyed in
    Vec3 pulled = body.velocity();
    // Makes sure the crystal was really pulled, so the comparison after three more steps can't
    // pass on the plain fall speed.
    EXPECT_NE(pulled, (Vec3{0, 0, -2}));
    step(3);
    EXPECT_EQ(body.velocity(), pulled);
}

TEST_F(PowerupTest, EachCrystalAppliesItsEffectEvenWithoutAPopupManager) {
    add_hud();
    PlayerController& ship = spawn_ship();
    // From 100 health the damage leaves 50. The armor adds 20 to both health and maximum, giving
    // 70 of 120, and the heal of 100 is then cut off at 120. No step runs after the spawn, so
    // these effects come from the direct calls alone.
    ship.applyDamage(50);
    ArmorCrystal& armor = world.create_object("armor").add_component<ArmorCrystal>();
    armor.armor = 20;
    armor.doPowerup(ship);
    EXPECT_EQ(ship.health(), 70);
    EXPECT_EQ(ship.maxHealth, 120);

    HealCrystal& heal = world.create_object("heal").add_component<HealCrystal>();
    heal.healing = 100;
    heal.doPowerup(ship);
    EXPECT_EQ(ship.health(), 120);

    LifeCrystal& life = world.create_object("life").add_component<LifeCrystal>();
    life.life = 1;
    life.doPowerup(ship);
    EXPECT_EQ(ship.remainingLife(), 3);

    ExpCrystal& exp = *world.instantiate(crystal.object()).get_component<ExpCrystal>();
    exp.doPowerup(ship);
    EXPECT_EQ(ship.currentWeapon()->experience, 50);

    size_t reports = 0;
    for (const LogLine& line : world_log().lines())
        reports += line.text == "Can't find the PopupTextManager." ? 1 : 0;
    // One report for each of the four powerups: the missing manager is logged and does not stop
    // the effect.
    EXPECT_EQ(reports, 4u);
}

TEST_F(PowerupTest, ACollectedCrystalShowsItsOwnValue) {
    add_hud();
    add_popup_manager();
    HealCrystal& heal = add_crystal_template<HealCrystal>("Heal");
    heal.healing = 30;
    ArmorCrystal& armor = add_crystal_template<ArmorCrystal>("Armor");
    armor.armor = 20;
    LifeCrystal& life = add_crystal_template<LifeCrystal>("Life");
    life.life = 1;
    struct Case {
        Powerup* original;
        const char* text;
    };
    // The heal comes at full health: it gains nothing and still shows its whole value.
    const Case cases[] = {
        {&crystal, "+50 EXP"}, {&heal, "+30 HP"}, {&armor, "+20 MAX HP"}, {&life, "+1 LIFE"}};
    PlayerController& ship = spawn_ship();
    for (const Case& c : cases) {
        world.instantiate(c.original->object(), ship.transform().position(), Quat::identity());
        step(2);
        ASSERT_FALSE(popups().empty()) << c.text;
        EXPECT_EQ(popups().back(), c.text);
        EXPECT_TRUE(copies_named(c.original->object().name()).empty()) << c.text << ": collected and removed";
    }
    EXPECT_EQ(popups().size(), 4u);
    EXPECT_EQ(ship.currentWeapon()->experience, 50);
    // The heal leaves the full 100 as it is, then the armor lifts health and maximum together to
    // 120. The starting 2 lives become 3.
    EXPECT_EQ(ship.health(), 120);
    EXPECT_EQ(ship.maxHealth, 120);
    EXPECT_EQ(ship.remainingLife(), 3);
}

TEST_F(PowerupTest, TwoContactsWithTheShipInOneStepCollectOnce) {
    add_popup_manager();
    // The box reaches 1 unit from the centre and the sphere 1.5, so a crystal at x = 0.5 is inside
    // both. Collecting twice would give 100 experience and a second popup. The collider goes on
    // the template before spawn_ship, so that the copy has it.
    shipTemplate.add_component<SphereCollider>().radius =
        1.5f;  // the crystal touches both of the ship's colliders
    PlayerController& ship = spawn_ship();
    world.instantiate(crystal.object(), {0.5f, 0, 0}, Quat::identity());
    step(2);
    EXPECT_EQ(ship.currentWeapon()->experience, 50);
    EXPECT_EQ(popups(), std::vector<std::string>{"+50 EXP"});
    EXPECT_TRUE(copies_named("Crystal").empty());
}

}  // namespace
}  // namespace astral
