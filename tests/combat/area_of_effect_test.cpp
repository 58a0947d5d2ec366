/*
 * Checks how an area damages what lies in its sphere: when its passes happen, how often one object
 * is hit in a pass, and which side is spared. The area is a template; each test writes its
 * settings there and then instantiates it, so changes must come before the copy is made. Hulls
 * with 100 health are the targets, and their lost health is the measure of a hit.
 */
#include "combat/area_of_effect.h"

#include <gtest/gtest.h>

#include <vector>

#include "combat/enemy_fixture.h"

namespace astral {
namespace {

class AreaOfEffectTest : public testing::EnemyTest {
protected:
    GameObject& area = make_area();
    // Must stay below area, whose component it refers to, since members are initialised in
    // declaration order.
    AreaOfEffect& settings = *area.get_component<AreaOfEffect>();

    GameObject& make_area() {
        GameObject& original = add_template("Blast");
        AreaOfEffect& effect = original.add_component<AreaOfEffect>();
        effect.radius = 2;
        effect.damage = 1;
        return original;
    }
    /// A damageable object of the given tag on the play plane, with a trigger sphere of radius 0.5.
    testing::Hull& add_target(const std::string& tag, Vec3 position = {}) {
        testing::Hull& hull = add_body(tag, tag, position).add_component<testing::Hull>();
        hull.maxHealth = 100;
        return hull;
    }
};

TEST_F(AreaOfEffectTest, PassesEveryIntervalWhileTheAreaLastsAndOncePerObject) {
    testing::Hull& enemy = add_target("Enemy");
    enemy.object().add_component<BoxCollider>().size = {3, 1, 1};  // a second collider inside the sphere
    step();
    settings.bulletSource = BulletSource::player;
    // With a 0.5 s interval, passes fall at 0, 0.5, 1 and 1.5 s; the next one, at 2 s, would come
    // after the end.
    settings.duration = 1.8f;
    settings.damageInterval = 0.5f;
    world.instantiate(area);
    const float created = world.time();

    std::vector<float> passes;
    int health = enemy.health();
    // Runs on past the duration, so that a late pass would show up as a fifth entry.
    while (world.time() < created + 3) {
        step();
        if (enemy.health() == health) continue;
        EXPECT_EQ(health - enemy.health(), 1) << "one hit per pass at " << world.time() - created;
        health = enemy.health();
        passes.push_back(world.time() - created);
    }
    const float expected[] = {0, 0.5f, 1.0f, 1.5f};
    ASSERT_EQ(passes.size(), std::size(expected));
    // The first pass runs in the area's set-up, in the first frame after its creation.
    for (size_t i = 0; i < passes.size(); ++i) EXPECT_NEAR(passes[i], expected[i] + kStep, 1e-3f) << i;
    EXPECT_TRUE(copies_named("Blast").empty()) << "removed after its duration";
}

TEST_F(AreaOfEffectTest, AnAreaNeverDamagesItsOwnSide) {
    struct Case {
        BulletSource source;
        int playerHealth, enemyHealth, asteroidHealth;
    };
    const Case cases[] = {{BulletSource::player, 100, 90, 90}, {BulletSource::enemy, 90, 100, 90}};
    for (const Case& c : cases) {
        testing::Hull& player = add_target("Player", {1, 0, 0});
        testing::Hull& enemy = add_target("Enemy", {-1, 0, 0});
        testing::Hull& asteroid = add_target("Asteroid", {0, 0, 1});
        step();
        settings.bulletSource = c.source;
        settings.damage = 10;
        settings.duration = 1;
        // A zero interval means one pass for the whole duration: 100 - 10 leaves 90, where
        // repeated passes would leave less.
        settings.damageInterval = 0;
        world.instantiate(area);
        run_for(1.1f);
        EXPECT_EQ(player.health(), c.playerHealth) << "a single pass";
        EXPECT_EQ(enemy.health(), c.enemyHealth);
        EXPECT_EQ(asteroid.health(), c.asteroidHealth);
        for (testing::Hull* hull : {&player, &enemy, &asteroid}) world.destroy(hull->object());
        step();
    }
}

}  // namespace
}  // namespace astral
