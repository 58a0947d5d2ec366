// The real scene and content, played headless for a while with nobody at the controls: the galaxies open,
// the waves bring every kind of enemy and asteroid, the ships fly and fire, and nothing goes wrong on the
// way.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/content_world.h"
#include "combat/asteroid.h"
#include "combat/bullet.h"
#include "combat/enemy.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "game/game_manager.h"
#include "game/random_spawn_wave.h"

namespace astral {
namespace {

class WaveScenarioTest : public ::testing::Test {
protected:
    std::unique_ptr<World> world = testing::make_content_world();
    GameManager& manager = *world->find_with_tag("GameManager")->get_component<GameManager>();

    void frame() { world->frame(1.0f / 60); }
};

TEST_F(WaveScenarioTest, EveryWaveCreatesDamageableObjects) {
    ASSERT_GE(manager.galaxies.size(), 3u);
    ASSERT_NE(manager.objShuttle.get(), nullptr);
    EXPECT_NE(manager.objShuttle->get_component<Damageable>(), nullptr);
    for (const Stage& galaxy : manager.galaxies) {
        for (const Ref<Wave>& entry : galaxy.waves) {
            const auto* wave = dynamic_cast<const RandomSpawnWave*>(entry.get());
            ASSERT_NE(wave, nullptr);
            EXPECT_TRUE(wave->object().compare_tag("Wave")) << wave->object().name();
            // A boss wave closes each galaxy.
            EXPECT_EQ(wave->isBoss, &entry == &galaxy.waves.back()) << wave->object().name();
            for (const RandomSpawnSet& set : wave->randomSpawnSets) {
                ASSERT_FALSE(set.objects.empty()) << wave->object().name();
                for (const Ref<GameObject>& object : set.objects) {
                    ASSERT_NE(object.get(), nullptr) << wave->object().name();
                    EXPECT_NE(object->get_component<Damageable>(), nullptr) << object->name();
                    const char* tag = object->get_component<Asteroid>() ? "Asteroid" : "Enemy";
                    EXPECT_TRUE(object->compare_tag(tag)) << object->name();
                }
            }
        }
    }
}

TEST_F(WaveScenarioTest, AGalaxyOfWavesFliesFiresAndScores) {
    frame();
    manager.restart();
    frame();
    EXPECT_EQ(manager.UiTextDisplay->text, "Galaxy 1");

    std::set<std::string> kinds;
    size_t enemyShots = 0;
    bool moving = false;
    std::set<const GameObject*> seenShots;
    for (int i = 0; i < 60 * 90; ++i) {
        frame();
        for (GameObject* enemy : world->find_all_with_tag("Enemy")) {
            kinds.insert(enemy->name());
            if (const Rigidbody* body = enemy->get_component<Rigidbody>())
                moving |= body->velocity().length() > 0;
        }
        for (GameObject* rock : world->find_all_with_tag("Asteroid")) kinds.insert(rock->name());
        for (GameObject* shot : world->find_all_with_tag("Bullet")) {
            const Bullet* bullet = shot->get_component<Bullet>();
            if (bullet && bullet->bulletSource == BulletSource::enemy && seenShots.insert(shot).second)
                ++enemyShots;
        }
    }
    for (const char* kind :
         {"EnemyFighter", "EnemyDrone", "EnemyGunship", "AsteroidSmall", "AsteroidMedium", "Battleship"}) {
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    }
    EXPECT_TRUE(moving);
    EXPECT_GT(enemyShots, 50u);
    EXPECT_GT(manager.score(), 0);
    // With nobody at the controls the ship may be lost before the boss comes; the boss then has no target.
    for (const LogLine& line : world->log().lines()) {
        if (line.level == LogLevel::info) continue;
        EXPECT_TRUE(manager.isGameover()) << line.text;
        EXPECT_EQ(line.text, "Can't find the game object of player.");
    }
}

}  // namespace
}  // namespace astral
