/*
 * Checks what the game manager drops as experience, healing and supplies: how an amount is split
 * into crystals, how weights steer the choice and where the drops land. The tests fill the
 * manager's lists with templates, call a drop method and find the results in the world by their
 * Powerup tag. Where the choice is random, many drops are counted and compared with the expected
 * share. Drops are destroyed and a step is run between rounds, so that none is counted twice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "combat/combat_fixture.h"
#include "player/powerup.h"

namespace astral {
namespace {

class LootTest : public testing::CombatTest {
protected:
    GameManager& manager = add_game_manager();
    const Vec3 center{3, 1, -2};
    // Numbers the heal templates through a whole test and is not reset when the manager's list is
    // cleared. After weights {0, 0, 2} and then {1, 3}, the second set is named heal3 and heal4.
    int healTemplates = 0;

    void set_exp_values(std::initializer_list<int> values) {
        for (int value : values) {
            ExpCrystal& crystal = add_crystal_template<ExpCrystal>("exp" + std::to_string(value));
            crystal.experience = value;
            manager.expCrystals.push_back(crystal);
        }
    }
    void set_heal_weights(std::initializer_list<int> weights) {
        for (int weight : weights) {
            HealCrystal& crystal = add_crystal_template<HealCrystal>("heal" + std::to_string(healTemplates++));
            crystal.lootWeight = weight;
            manager.healCrystals.push_back(crystal);
        }
    }
    /// The values of the crystals dropped since the last call, in creation order; removes them.
    std::vector<int> take_drops() {
        std::vector<int> values;
        for (GameObject* drop : world.find_all_with_tag("Powerup")) {
            // An object already marked was counted before and may still be found until a step has
            // removed it.
            if (drop->marked_for_destroy()) continue;
            values.push_back(drop->get_component<ExpCrystal>()->experience);
            world.destroy(*drop);
        }
        step();
        return values;
    }
    /// How often each heal crystal (by index) comes up in `drops` drops.
    std::map<std::string, int> heal_counts(int drops) {
        std::map<std::string, int> counts;
        for (int i = 0; i < drops; ++i) manager.dropHealing(center, 1);
        for (GameObject* drop : world.find_all_with_tag("Powerup")) {
            ++counts[drop->name()];
            world.destroy(*drop);
        }
        step();
        return counts;
    }
};

TEST_F(LootTest, ExperienceBecomesCrystalsThatFit) {
    struct Case {
        std::initializer_list<int> values;
        int exp;
        std::vector<std::vector<int>> possible;  // every drop is one of these, as a multiset of values
    };
    // With {5, 10} and 12, a first 10 leaves 2, which fits nothing; a first 5 leaves 7, room for
    // one more 5, and the last 2 are lost. {{}} stands for one possible outcome, the empty drop,
    // expected when the amount is below the smallest crystal, zero or negative.
    const Case cases[] = {
        {{1, 5, 10}, 4, {{1, 1, 1, 1}}},
        {{5, 10}, 12, {{10}, {5, 5}}},
        {{5, 10}, 4, {{}}},
        {{1, 5, 10}, 0, {{}}},
        {{1, 5, 10}, -7, {{}}},
    };
    for (const Case& c : cases) {
        manager.expCrystals.clear();
        set_exp_values(c.values);
        std::set<std::vector<int>> seen;
        // Enough runs to see both outcomes of the case with two: if they are equally likely, 40
        // runs alike are next to impossible.
        for (int run = 0; run < 40; ++run) {
            manager.dropExperience(center, 2, c.exp);
            std::vector<int> drop = take_drops();
            std::sort(drop.begin(), drop.end());
            EXPECT_NE(std::find(c.possible.begin(), c.possible.end(), drop), c.possible.end()) << c.exp;
            seen.insert(drop);
        }
        EXPECT_EQ(seen.size(), c.possible.size()) << c.exp << ": every outcome comes up";
    }
}

TEST_F(LootTest, CrystalsWorthNothingAreRefusedInsteadOfDroppingForever) {
    set_exp_values({0, 5});
    // An amount of 10 would make two crystals of 5, but the 0 in the list stops the whole drop.
    manager.dropExperience(center, 2, 10);
    EXPECT_TRUE(logged(LogLevel::error, "The smallest experience crystal must be worth at least 1."));
    EXPECT_TRUE(take_drops().empty());
}

TEST_F(LootTest, AnyCrystalUpToTheLargestThatFitsMayComeFirst) {
    set_exp_values({1, 5, 10});
    std::map<int, int> firsts;
    const int runs = 600;
    for (int run = 0; run < runs; ++run) {
        manager.dropExperience(center, 2, 12);
        std::vector<int> drop = take_drops();
        int total = 0;
        for (int value : drop) total += value;
        EXPECT_EQ(total, 12) << "with a smallest value of 1 nothing is lost";
        // take_drops() keeps the order of creation and the list is not sorted here, so its front
        // is the crystal chosen first.
        ++firsts[drop.front()];
    }
    // All three values fit into 12, so each should come first in about 200 of the 600 runs, give
    // or take 60.
    for (int value : {1, 5, 10}) EXPECT_NEAR(firsts[value], runs / 3, runs / 10) << value;
}

TEST_F(LootTest, DropsLandInTheDiscOnTheCentresPlaneWithTheTemplatesRotation) {
    set_exp_values({1});
    manager.expCrystals[0]->object().transform().set_rotation(Quat::euler(0, 30, 0));
    manager.objSupplies.push_back(add_template("supply", "Powerup"));
    set_heal_weights({1});
    for (float radius : {2.0f, 0.0f}) {
        manager.dropExperience(center, radius, 20);
        manager.dropHealing(center, radius);
        manager.dropRandomSupply(center, radius);
        std::vector<GameObject*> drops = world.find_all_with_tag("Powerup");
        // Twenty experience crystals worth 1 each, one heal crystal and one supply.
        ASSERT_EQ(drops.size(), 22u);
        for (GameObject* drop : drops) {
            Vec3 position = drop->transform().position();
            EXPECT_EQ(position.y, center.y);
            if (radius == 0) {
                EXPECT_EQ(position, center);
            }
            EXPECT_LE(distance(position, center), radius + 1e-5f);
            world.destroy(*drop);
        }
        // The experience was dropped first, so drops[0] is a copy of the template that was turned
        // by 30 degrees.
        EXPECT_LT(angle_between(drops[0]->transform().rotation(), Quat::euler(0, 30, 0)), 1e-3f);
        step();
    }
}

TEST_F(LootTest, HealingCrystalsAreChosenByWeight) {
    set_heal_weights({0, 0, 2});
    EXPECT_EQ(heal_counts(50), (std::map<std::string, int>{{"heal2", 50}}));

    manager.healCrystals.clear();
    set_heal_weights({1, 3});
    std::map<std::string, int> counts = heal_counts(800);
    // Weights 1 and 3 make shares of 1/4 and 3/4: 200 and 600 of 800 drops.
    EXPECT_NEAR(counts["heal3"], 200, 40);
    EXPECT_NEAR(counts["heal4"], 600, 40);
}

TEST_F(LootTest, AllWeightsZeroIsAnErrorAndDropsNothing) {
    set_heal_weights({0, 0});
    manager.dropHealing(center, 1);
    EXPECT_TRUE(logged(LogLevel::error, "There is something wrong with the weights."));
    EXPECT_TRUE(world.find_all_with_tag("Powerup").empty());
}

TEST_F(LootTest, SuppliesAreEquallyLikely) {
    for (const char* name : {"armor", "life"}) manager.objSupplies.push_back(add_template(name, "Powerup"));
    for (int i = 0; i < 400; ++i) manager.dropRandomSupply(center, 1);
    EXPECT_NEAR(static_cast<int>(copies_named("armor").size()), 200, 40);
    // A sum of exactly 400 shows that each call drops one supply. With armor near 200, life is
    // then near 200 as well.
    EXPECT_EQ(copies_named("armor").size() + copies_named("life").size(), 400u);
}

}  // namespace
}  // namespace astral
