/*
 * Checks the health rules that damageable objects share: taking damage and healing, scaling by
 * difficulty, the hit flash, the low-health blink and what destruction leaves behind. Each test
 * sets the fields of a component first and then steps the world, because the set-up in that step
 * turns the maximum into the starting health. After that it calls the public methods and reads the
 * results from the component, the renderer's material, the log and the copies in the scene. The
 * fixture holds one ready object, while the tables create a new object for each row so that health
 * and counts start afresh.
 */
#include "combat/damageable.h"

#include <gtest/gtest.h>

#include "combat/combat_fixture.h"
#include "engine/render/render_world.h"
#include "player/powerup.h"

namespace astral {
namespace {

// Counts the calls of destroy() and opens the inherited Difficulty to the tests. The override
// still calls the base version, so the object really explodes, drops its loot and goes.
class Target : public Damageable {
    ASTRAL_COMPONENT(Target, Damageable)
public:
    int destroyCount = 0;
    float difficulty() const { return Difficulty; }
    void destroy() override {
        ++destroyCount;
        Damageable::destroy();
    }
};
ASTRAL_DEFINE_COMPONENT(Target);

class DamageableTest : public testing::CombatTest {
protected:
    // The members initialise in the order they are declared: the object has to come first, since
    // the others are components added to it.
    GameObject& object = world.create_object("target");
    MeshRenderer& renderer = object.add_component<MeshRenderer>();
    BoxCollider& collider = object.add_component<BoxCollider>();
    Target& target = object.add_component<Target>();

    // Sets the maximum before the first step, as the set-up copies it into the health. Any other
    // field that the set-up should see must also be set before this call.
    Target& started(int maxHealth) {
        target.maxHealth = maxHealth;
        step();
        return target;
    }
    // A flash swaps the shader of the material, so comparing shaders is enough to see it. The
    // blink at low health changes the colour instead, which light_red() reads.
    bool flashing() { return renderer.material().shader == world.render().find_shader("FX/Flare"); }
    bool light_red() const { return renderer.material().color == Color(1, 0.5f, 0.5f, 1); }
};

TEST_F(DamageableTest, DamageAndHealing) {
    struct Case {
        const char* name;
        int damage;
        int healing;
        int health;
        int destroys;
        const char* warning;
    };
    const Case cases[] = {
        {"a hit", 30, 0, 70, 0, nullptr},
        {"exactly the remaining health", 100, 0, 0, 1, nullptr},
        {"more than the remaining health", 150, 0, 0, 1, nullptr},
        {"damage 0", 0, 0, 100, 0, nullptr},
        {"negative damage", -5, 0, 100, 0, "Invalid damage amount: negative value."},
        {"healing above the maximum", 50, 80, 100, 0, nullptr},
        {"healing within the maximum", 50, 20, 70, 0, nullptr},
        {"healing 0", 50, 0, 50, 0, nullptr},
        {"negative healing", 50, -10, 50, 0, "Invalid healing amount: negative value."},
    };
    for (const Case& c : cases) {
        Target& t = world.create_object(c.name).add_component<Target>();
        t.maxHealth = 100;
        step();
        // Cleared after the set-up, so the warnings counted below come only from the two calls of
        // this row.
        world.log().clear();
        t.applyDamage(c.damage);
        // Healing follows the damage in every row: 50 damage and 80 healing would give 130 and
        // stop at 100. The fatal rows heal by 0, which must not bring the object back.
        t.applyHealing(c.healing);
        EXPECT_EQ(t.health(), c.health) << c.name;
        EXPECT_EQ(t.destroyCount, c.destroys) << c.name;
        size_t warnings = 0;
        for (const LogLine& line : world_log().lines()) warnings += line.level == LogLevel::warning ? 1 : 0;
        // Counting the warnings as well as matching the text catches a second, unexpected warning
        // and one in a row that should have none.
        ASSERT_EQ(warnings, c.warning ? 1u : 0u) << c.name;
        if (c.warning) {
            EXPECT_TRUE(logged(LogLevel::warning, c.warning)) << c.name;
        }
    }
}

TEST_F(DamageableTest, AFatalObjectIsDestroyedOnceAndTakesNoFurtherDamage) {
    started(10);
    target.applyDamage(10);
    target.applyDamage(10);
    target.applyDamage(3);
    EXPECT_EQ(target.destroyCount, 1);
    EXPECT_EQ(target.health(), 0);
    EXPECT_TRUE(object.marked_for_destroy());
}

TEST_F(DamageableTest, EachHitFlashesTheMaterialFor50Milliseconds) {
    started(100);
    const Shader* normal = renderer.material().shader;
    target.applyDamage(0);
    EXPECT_TRUE(flashing()) << "damage 0 still flashes";
    // The two waits lie on either side of the 0.05 s limit: 0.04 s is still inside the flash and
    // 0.06 s in total is past it.
    run_for(0.04f);
    EXPECT_TRUE(flashing());
    run_for(0.02f);
    EXPECT_EQ(renderer.material().shader, normal);
}

TEST_F(DamageableTest, SetDifficultyScalesAndTruncates) {
    struct Case {
        int maxHealth;
        float healDropRate;
        std::vector<float> factors;
        int scaled;
        float rate;
    };
    const Case cases[] = {
        {7, 0.2f, {1.5f}, 10, 0.3f},
        {100, 0.1f, {1.1f}, 110, 0.11f},
        {7, 0.2f, {1.5f, 1.5f}, 15, 0.45f},  // not idempotent: 10 x 1.5
        {3, 0.5f, {0.5f}, 1, 0.25f},
    };
    for (const Case& c : cases) {
        Target& t = world.create_object("t").add_component<Target>();
        t.maxHealth = c.maxHealth;
        t.healDropRate = c.healDropRate;
        // All factors are applied before the step, so the set-up finds the scaled maximum. The
        // stored difficulty is the last factor, not their product.
        for (float factor : c.factors) t.SetDifficulty(factor);
        step();
        EXPECT_EQ(t.maxHealth, c.scaled) << c.maxHealth;
        EXPECT_EQ(t.health(), c.scaled) << "the set-up takes the scaled maximum";
        EXPECT_FLOAT_EQ(t.healDropRate, c.rate);
        EXPECT_FLOAT_EQ(t.difficulty(), c.factors.back());
    }
}

TEST_F(DamageableTest, LowHealthBlinksWhiteThenLightRedEvery150Milliseconds) {
    started(100);
    target.applyDamage(75);
    step();
    EXPECT_FALSE(light_red()) << "25 of 100 is not below a quarter";

    target.applyDamage(1);  // 24 of 100
    std::string seen;
    for (int i = 0; i < 24; ++i) {
        step();
        seen += light_red() ? 'R' : 'w';
    }
    // The colour changes at the first step at or after each 0.15 s mark: steps 0, 8 and 16 of 0.02 s.
    EXPECT_EQ(seen, "wwwwwwwwRRRRRRRRwwwwwwww");

    target.applyHealing(1);
    // The colour is set to light red by hand, so that the return to white shows whatever phase the
    // blink had reached.
    renderer.material().color = Color(1, 0.5f, 0.5f, 1);
    step();
    EXPECT_FALSE(light_red()) << "back to white at the next step once health is a quarter again";

    target.applyDamage(1);
    step();
    EXPECT_TRUE(light_red()) << "the blink goes on where it stopped: the next change is light red";
}

TEST_F(DamageableTest, DestructionExplodesDropsLootAndRemovesTheObject) {
    GameManager& manager = add_game_manager();
    // The loot may split 12 in different ways, such as 10 + 1 + 1 or 5 + 5 + 1 + 1, so the check
    // below adds up values and does not expect a fixed number of crystals.
    for (int value : {1, 5, 10}) {
        ExpCrystal& crystal = add_crystal_template<ExpCrystal>("exp" + std::to_string(value));
        crystal.experience = value;
        manager.expCrystals.push_back(crystal);
    }
    HealCrystal& heal = add_crystal_template<HealCrystal>("heal");
    heal.lootWeight = 1;
    manager.healCrystals.push_back(heal);
    manager.objSupplies.push_back(add_template("supply", "Powerup"));
    GameObject& explosion = add_template("explosion");

    object.transform().set_position({3, 0, 4});
    // Four units wide gives a half width of 2, the farthest that a drop may lie from the object's
    // position.
    collider.size = {4, 1, 1};
    target.experience = 12;
    target.healDropRate = 1;
    target.enabledDropSupply = true;
    target.vfxExplosion = explosion;
    started(10).applyDamage(10);

    ASSERT_EQ(copies_named("explosion").size(), 1u);
    EXPECT_EQ(copies_named("explosion")[0]->transform().position(), (Vec3{3, 0, 4}));
    int dropped = 0;
    for (int value : {1, 5, 10}) dropped += value * static_cast<int>(copies_named("exp" + std::to_string(value)).size());
    EXPECT_EQ(dropped, 12);
    EXPECT_EQ(copies_named("heal").size(), 1u);
    EXPECT_EQ(copies_named("supply").size(), 1u);
    for (GameObject* drop : world.find_all_with_tag("Powerup")) {
        Vec3 offset = drop->transform().position() - Vec3{3, 0, 4};
        EXPECT_EQ(offset.y, 0);
        EXPECT_LE(offset.length(), 2.0f + 1e-5f) << "within the collider's half width";
    }
    step();
    EXPECT_EQ(world.find("target"), nullptr);
}

TEST_F(DamageableTest, WithoutAGameManagerTheObjectStillExplodesAndGoes) {
    target.vfxExplosion = add_template("explosion");
    target.experience = 5;
    started(1).applyDamage(1);
    EXPECT_TRUE(logged(LogLevel::error, "Can't find the GameManager."));
    EXPECT_EQ(copies_named("explosion").size(), 1u);
    step();
    EXPECT_EQ(world.find("target"), nullptr);
}

}  // namespace
}  // namespace astral
