// The real content's bosses, each brought by its own boss wave into a running game: the panel shows its name,
// the boss changes its behaviour at 60 % and 25 % health, fires in every phase, and dies with the slow
// motion, and nothing goes wrong on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/content_world.h"
#include "bosses/boss.h"
#include "combat/damageable.h"
#include "combat/weapon.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"
#include "game/wave.h"
#include "player/player_controller.h"
#include "presentation/audio_manager.h"

namespace astral {
namespace {

using S = FSMSystem::StateID;

class BossScenarioTest : public ::testing::Test {
protected:
    std::unique_ptr<World> world = testing::make_content_world();
    GameManager& manager = *world->find_with_tag("GameManager")->get_component<GameManager>();

    /// One frame, with the ship kept at full health: nobody dodges here, and the bosses need their target.
    void frame() {
        world->frame(1.0f / 60);
        if (GameObject* ship = manager.currentPlayer()) ship->get_component<Damageable>()->applyHealing(1000);
    }
    /// A new game whose ship cannot fire: the tests deal the bosses' damage themselves.
    void start_unarmed_game() {
        run(0.1f);
        manager.restart();
        run(0.1f);
        GameObject& ship = *manager.currentPlayer();
        for (Weapon* weapon : ship.get_components_in_children<Weapon>()) {
            weapon->fireCooldown = 1e6f;
            weapon->NextFire = 1e6f;
        }
        // A ship that outlasts every wave, whatever the content's balance, so that the bosses keep their
        // target.
        PlayerController& player = *ship.get_component<PlayerController>();
        player.maxHealth = 1000000;
        player.applyHealing(player.maxHealth);
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) frame();
    }
    /// Runs for `seconds` and gives the names of every object seen on the way.
    std::set<std::string> run_seeing(float seconds) {
        std::set<std::string> seen;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            frame();
            world->for_each_object([&](GameObject& o) { seen.insert(o.name()); });
        }
        return seen;
    }
};

TEST_F(BossScenarioTest, EachBossShowsItsNameChangesPhaseFiresAndDiesWithTheSlowMotion) {
    struct Case {
        const char* wave;
        const char* name;
        S phases[3];
        std::vector<std::string> special;  // what only this boss fires (one of them at least)
    };
    const Case cases[] = {
        {"BossWaveBattleship",
         "Dreadnought Vark",
         {S::Battleship_HighHealthState, S::Battleship_MediumHealthState, S::Battleship_LowHealthState},
         {"EnemyBulletAccel"}},
        {"BossWaveFlagship",
         "Flagship Seraph",
         {S::Flagship_HighHealthState, S::Flagship_MediumHealthState, S::Flagship_LowHealthState},
         {"EnemyLaser"}},
        {"BossWaveMothership",
         "Mothership Hive",
         {S::Mothership_HighHealthState, S::Mothership_MediumHealthState, S::Mothership_LowHealthState},
         {"MothershipDroid", "MothershipHunter"}},
    };
    start_unarmed_game();
    for (const Case& c : cases) {
        GameObject& wave = world->instantiate(*world->find_template(c.wave));
        wave.get_component<Wave>()->spawn(1.0f);
        Ref<GameObject> waveRef = wave;
        run(0.5f);
        GameObject* object = world->find_with_tag("Enemy");
        ASSERT_NE(object, nullptr) << c.wave;
        Boss& boss = *object->get_component<Boss>();
        EXPECT_TRUE(manager.UiBossStatus->active_self()) << c.name;
        EXPECT_EQ(manager.UiBossStatus->transform().find("BossName")->object().get_component<Text>()->text,
                  c.name);
        const int full = boss.maxHealth;
        const int healthAt[3] = {full, full * 59 / 100, full * 24 / 100};
        std::set<std::string> seenInFight;
        for (int phase = 0; phase < 3; ++phase) {
            // The ship's own shots may have gone further already.
            boss.applyDamage(std::max(0, boss.health() - healthAt[phase]));
            const std::set<std::string> seen = run_seeing(12);
            EXPECT_EQ(boss.currentStateID(), c.phases[phase]) << c.name << " phase " << phase;
            EXPECT_TRUE(seen.contains("EnemyBulletSmall") || seen.contains("EnemyBulletLarge"))
                << c.name << " phase " << phase;
            seenInFight.insert(seen.begin(), seen.end());
        }
        EXPECT_TRUE(std::any_of(c.special.begin(), c.special.end(), [&](const std::string& name) {
            return seenInFight.contains(name);
        })) << c.name;
        const int scoreBefore = manager.score();
        boss.applyDamage(boss.health());
        EXPECT_FALSE(manager.UiBossStatus->active_self()) << c.name;
        EXPECT_EQ(world->time_scale(), 0.25f) << c.name;
        EXPECT_GE(manager.score() - scoreBefore, 5000) << c.name;
        run(2.2f);
        EXPECT_EQ(world->time_scale(), 1.0f) << c.name;
        EXPECT_FALSE(waveRef) << c.name << ": the boss wave ends with its boss";
        for (GameObject* enemy : world->find_all_with_tag("Enemy")) world->destroy(*enemy);
        run(0.1f);
    }
    for (const LogLine& line : world->log().lines()) {
        EXPECT_EQ(line.level, LogLevel::info) << line.text;
    }
}

TEST_F(BossScenarioTest, EachGalaxyEndsWithItsBossAndTheScheduleGoesOnWhenItDies) {
    start_unarmed_game();
    std::vector<std::string> bosses;
    std::vector<int> galaxies;
    float nextHit = 0;
    for (int i = 0; i < 60 * 300 && manager.stage() < 4; ++i) {
        frame();
        const std::vector<Boss*> present = world->find_components<Boss>();
        if (present.empty()) continue;
        Boss& boss = *present.front();
        if (bosses.empty() || bosses.back() != boss.object().name()) {
            bosses.push_back(boss.object().name());
            galaxies.push_back(manager.stage());
            nextHit = world->time() + 3;
        }
        // Stand-in for the player's fire: a twentieth of the boss's health every half second.
        if (world->time() >= nextHit) {
            boss.applyDamage(boss.maxHealth / 20);
            nextHit = world->time() + 0.5f;
        }
    }
    EXPECT_EQ(bosses, (std::vector<std::string>{"Battleship", "Flagship", "Mothership"}));
    EXPECT_EQ(galaxies, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(manager.stage(), 4) << "the next pass has begun";
    EXPECT_EQ(world->log().count(LogLevel::error), 0u);
}

TEST_F(BossScenarioTest, TheMusicIsTheMenusThenTheGalaxysTheBosssWhileABossIsThereAndTheMenusAfterTheGame) {
    const AudioSource& music = *manager.AudioManager->BgmSource;
    std::vector<std::string> heard;
    auto listen = [&] {
        if (music.clip && (heard.empty() || heard.back() != music.clip->name))
            heard.push_back(music.clip->name);
    };
    run(0.1f);
    listen();
    start_unarmed_game();
    float nextHit = 0;
    for (int i = 0; i < 60 * 300 && manager.stage() < 2; ++i) {
        frame();
        listen();
        const std::vector<Boss*> present = world->find_components<Boss>();
        if (present.empty()) continue;
        if (nextHit == 0) nextHit = world->time() + 3;
        if (world->time() >= nextHit) {
            present.front()->applyDamage(present.front()->maxHealth / 10);
            nextHit = world->time() + 0.5f;
        }
    }
    manager.DoGameover();
    run(0.1f);
    listen();
    EXPECT_EQ(heard, (std::vector<std::string>{"music_menu", "music", "music_boss", "music", "music_menu"}));
}

}  // namespace
}  // namespace astral
