/*
 * Checks an asteroid's drift and what its breaking yields: damage to the player's ship, score, a
 * popup and experience crystals. The contact tests put two bodies at the same point and step the
 * world; the last test calls the breaking methods directly.
 */
#include "combat/asteroid.h"

#include <gtest/gtest.h>

#include "combat/enemy_fixture.h"
#include "player/powerup.h"

namespace astral {
namespace {

class AsteroidTest : public testing::EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        add_popup_manager();
        // A single crystal kind worth 1 experience makes the loot countable: a rock with 2
        // experience drops 2 crystals.
        manager.expCrystals = {add_crystal_template<ExpCrystal>("Crystal")};
        manager.expCrystals[0]->experience = 1;
    }
    Asteroid& add_asteroid(Vec3 position) {
        Asteroid& rock = add_body("Rock", "Asteroid", position).add_component<Asteroid>();
        rock.maxHealth = 30;
        rock.verticalSpeed = {-4, -2};
        rock.rotateFactor = 2;
        rock.score = 20;
        rock.damage = 25;
        rock.experience = 2;
        return rock;
    }
    size_t crystals() const { return copies_named("Crystal").size(); }
};

TEST_F(AsteroidTest, DriftsAlongZAndTumbles) {
    Asteroid& rock = add_asteroid({0, 0, 10});
    step();
    Vec3 velocity = body(rock).velocity();
    EXPECT_EQ(velocity.x, 0);
    EXPECT_EQ(velocity.y, 0);
    EXPECT_GE(velocity.z, -4);
    EXPECT_LE(velocity.z, -2);
    // Only the length of the spin is bounded, by rotateFactor, which is 2 here; its axis is left
    // open.
    EXPECT_LE(body(rock).angular_velocity().length(), 2.0f + 1e-5f);
    EXPECT_GT(body(rock).angular_velocity().length(), 0);
}

TEST_F(AsteroidTest, CrashingIntoTheShipHurtsItAndBreaksWithScoreAndLoot) {
    manager.setDifficultyFactorForTest(1.5f);
    testing::Hull& player = add_player({0, 0, 0});
    step();
    add_asteroid({0, 0, 0});
    step();
    EXPECT_EQ(player.health(), 75);
    EXPECT_EQ(world.find("Rock"), nullptr);
    // The difficulty factor scales the score, 20 * 1.5 = 30, while the popup shows the plain 20.
    EXPECT_EQ(manager.score(), 30);
    EXPECT_EQ(popups(), std::vector<std::string>{"20"});
    EXPECT_EQ(crystals(), 2u);
}

TEST_F(AsteroidTest, OnlyThePlayerBreaksItByContact) {
    add_body("Ship", "Enemy", {0, 0, 0});
    Asteroid& rock = add_asteroid({0, 0, 0});
    step(2);
    EXPECT_EQ(rock.health(), 30);
    EXPECT_FALSE(rock.object().marked_for_destroy());
    EXPECT_EQ(manager.score(), 0);
}

TEST_F(AsteroidTest, BrokenOnceWhenItIsHitAgainBeforeItLeaves) {
    Asteroid& rock = add_asteroid({0, 0, 0});
    step();
    // No step runs between the two calls, so the rock still exists for the second. That damage
    // equals its full health, yet score, crystals and popup come once.
    rock.destroy();        // as a crash does
    rock.applyDamage(30);  // a laser's damage in the same step
    EXPECT_EQ(manager.score(), 20);
    EXPECT_EQ(crystals(), 2u);
    EXPECT_EQ(popups().size(), 1u);
}

}  // namespace
}  // namespace astral
