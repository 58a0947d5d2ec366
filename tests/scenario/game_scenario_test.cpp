// Scenarios on the real game: content/ loaded as `astral --headless` loads it, fixed seeds, the autopilot at
// the controls unless a test plays by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "app/headless/headless_game.h"
#include "combat/damageable.h"
#include "engine/content/content_dump.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"
#include "game/wave.h"
#include "player/player_controller.h"
#include "score_server_fixture.h"
#include "support/score_server_process.h"

namespace astral {
namespace {

HeadlessGame::Setup setup(uint64_t seed, bool autopilot = true) {
    HeadlessGame::Setup s;
    s.seed = seed;
    s.autopilot = autopilot;
    s.content_dir = std::string(ASTRAL_SOURCE_DIR) + "/content";
    return s;
}

GameManager& manager(HeadlessGame& run) {
    return *run.world().find_component<GameManager>();
}

/// Clicks the UI button at `path`, as an input script's `click` line does.
void click(HeadlessGame& run, const char* path) {
    GameObject* object = run.world().find(path);
    Button* button = object ? object->get_component<Button>() : nullptr;
    ASSERT_NE(button, nullptr) << "no active button at " << path;
    button->click();
}

/// The text of the label at `path`, or empty.
std::string text_at(HeadlessGame& run, const char* path) {
    GameObject* object = run.world().find(path);
    const Text* text = object ? object->get_component<Text>() : nullptr;
    return text ? text->text : "";
}

bool shown(World& world, const char* path) {
    GameObject* o = world.find(path);
    return o && o->active_in_hierarchy();
}

void give_many_lives(World& world) {
    world.find_template("Player")->get_component<PlayerController>()->initialLife = 99;
}

/// The enemy templates that the waves of one galaxy can create (found through the references in their dump).
std::set<std::string> enemy_kinds(World& world, const Stage& stage) {
    std::set<std::string> kinds;
    static const std::regex reference(R"(\{template: ([^}\s]+)\})");
    for (const Ref<Wave>& wave : stage.waves) {
        if (!wave.get()) continue;
        std::string dump = dump_template(world, wave->object().name());
        for (auto it = std::sregex_iterator(dump.begin(), dump.end(), reference);
             it != std::sregex_iterator(); ++it) {
            const GameObject* t = world.find_template((*it)[1].str());
            if (t && t->tag() == "Enemy") kinds.insert(t->name());
        }
    }
    return kinds;
}

TEST(GameScenario, AutopilotStartsAGameFromTheMenuByTouchAndSteers) {
    HeadlessGame run(setup(3));
    ASSERT_TRUE(run.loaded());
    EXPECT_TRUE(shown(run.world(), "Canvas/Menu"));
    ASSERT_TRUE(run.run_for(3, [&] { return run.count("Player") > 0; }));
    EXPECT_TRUE(shown(run.world(), "Canvas/Hud"));
    EXPECT_FALSE(shown(run.world(), "Canvas/Menu"));
    ASSERT_TRUE(run.run_for(8));
    GameObject* ship = run.world().find_with_tag("Player");
    ASSERT_NE(ship, nullptr);
    // From the origin down to the lower part of the screen, where it waits for what comes.
    EXPECT_LT(ship->transform().position().z, -6);
    EXPECT_EQ(run.errors(), 0u);
}

TEST(GameScenario, TheAutopilotPlaysTheSameGameForTheSameSeed) {
    auto play = [](uint64_t seed) {
        HeadlessGame run(setup(seed));
        run.run_for(60);
        GameObject* ship = run.world().find_with_tag("Player");
        Vec3 at = ship ? ship->transform().position() : Vec3{};
        return std::make_tuple(manager(run).score(), run.count(), at.x, at.z);
    };
    EXPECT_EQ(play(4), play(4));
    EXPECT_NE(play(4), play(5));
}

TEST(GameScenario, TheFirstIntroductionShowsGalaxy1) {
    HeadlessGame run(setup(1, false));
    ASSERT_TRUE(run.loaded());
    ASSERT_FALSE(manager(run).galaxies.empty());
    ASSERT_TRUE(run.run_for(0.5));  // the menu is up
    click(run, "Canvas/Menu/StartButton");
    ASSERT_TRUE(run.run_for(1));
    EXPECT_TRUE(shown(run.world(), "Canvas/Message"));
    EXPECT_EQ(text_at(run, "Canvas/Message"), "Galaxy 1");
    EXPECT_EQ(run.errors(), 0u);
}

struct Place {
    std::string name;
    Vec3 position;
    Quat rotation;
};

TEST(GameScenario, PausingMidRunFreezesEveryObject) {
    HeadlessGame run(setup(5));
    ASSERT_TRUE(run.loaded());
    ASSERT_TRUE(run.run_for(12));
    run.world().input().press("Pause");
    ASSERT_TRUE(run.run_frames(1));
    run.world().input().release("Pause");
    ASSERT_TRUE(shown(run.world(), "Canvas/Pause"));
    // What was already due when the pause began (a wait that ended with the last moment of play) may still
    // happen in the next frame; from then on nothing moves, comes or goes.
    ASSERT_TRUE(run.run_frames(2));
    auto snapshot = [&] {
        std::map<uint32_t, Place> places;
        run.world().for_each_object([&](const GameObject& o) {
            if (o.active_in_hierarchy())
                places[o.handle().index] = {o.name(), o.transform().position(), o.transform().rotation()};
        });
        return places;
    };
    auto before = snapshot();
    float time = run.world().time();
    ASSERT_TRUE(run.run_frames(180));  // three seconds of the autopilot's fingers on a paused game
    EXPECT_EQ(run.world().time(), time);
    auto after = snapshot();
    for (const auto& [id, place] : after)
        EXPECT_TRUE(before.count(id)) << place.name << " came during the pause";
    for (const auto& [id, place] : before) {
        ASSERT_TRUE(after.count(id)) << place.name << " went during the pause";
        EXPECT_EQ(after[id].position, place.position) << place.name << " moved during the pause";
        EXPECT_EQ(after[id].rotation, place.rotation) << place.name << " turned during the pause";
    }
    run.world().input().press("Pause");
    ASSERT_TRUE(run.run_frames(2));
    EXPECT_GT(run.world().time(), time);
}

TEST(GameScenario, ALongRunKeepsTheObjectCountFlatLeavesNothingOffScreenAndLogsNoError) {
    constexpr double kMinutes = 10;
    HeadlessGame run(setup(11));
    ASSERT_TRUE(run.loaded());
    std::vector<int> counts;  // every 30 seconds
    for (int i = 0; i < static_cast<int>(kMinutes * 2); ++i) {
        ASSERT_TRUE(run.run_for(30));
        counts.push_back(run.count());
    }
    // After the first two minutes the count stays within what one busy moment can add.
    int early = *std::max_element(counts.begin() + 1, counts.begin() + 4);
    int late = *std::max_element(counts.end() - 6, counts.end());
    EXPECT_LE(late, early + early / 2 + 40) << "objects pile up: " << early << " early, " << late << " late";
    for (const std::string& stray : run.strays()) ADD_FAILURE() << stray << " left over beyond the play area";
    EXPECT_EQ(run.errors(), 0u);
}

/// What the autopilot met in the first galaxy, played with lives to spare until the second one begins.
struct FirstGalaxy {
    std::set<std::string> expected, met;  ///< enemy kinds
    bool has_boss_wave = false;
    bool boss_shown = false;  ///< the boss's name and health bar came on screen
    bool boss_gone = false;   ///< and were gone again when the next galaxy began
    bool ended = false;
    std::string next_intro;
    uint64_t errors = 0;
};

FirstGalaxy play_first_galaxy(uint64_t seed) {
    HeadlessGame::Setup lives = setup(seed);
    lives.adjust = give_many_lives;
    HeadlessGame run(lives);
    FirstGalaxy out;
    if (!run.loaded() || manager(run).galaxies.empty()) return out;
    const Stage& first = manager(run).galaxies.front();
    out.expected = enemy_kinds(run.world(), first);
    for (const Ref<Wave>& wave : first.waves)
        out.has_boss_wave = out.has_boss_wave || (wave.get() && wave->isBoss);
    run.run_for(20 * 60, [&] {
        for (GameObject* enemy : run.world().find_all_with_tag("Enemy"))
            for (const std::string& kind : out.expected)
                if (enemy->name().rfind(kind, 0) == 0) out.met.insert(kind);
        out.boss_shown = out.boss_shown || shown(run.world(), "Canvas/BossStatus");
        return manager(run).stage() >= 2;
    });
    out.ended = manager(run).stage() >= 2;
    out.boss_gone = !shown(run.world(), "Canvas/BossStatus");
    run.run_for(2);
    out.next_intro = text_at(run, "Canvas/Message");
    out.errors = run.errors();
    return out;
}

TEST(GameScenario, AFirstGalaxyRunMeetsEveryEnemyKindOfIt) {
    FirstGalaxy galaxy = play_first_galaxy(7);
    ASSERT_FALSE(galaxy.expected.empty()) << "the first galaxy's waves bring no enemies";
    ASSERT_TRUE(galaxy.ended) << "the first galaxy did not end within 20 minutes";
    for (const std::string& kind : galaxy.expected)
        EXPECT_TRUE(galaxy.met.count(kind)) << kind << " never came";
    EXPECT_EQ(galaxy.next_intro, "Galaxy 2");
    EXPECT_EQ(galaxy.errors, 0u);
}

TEST(GameScenario, TheFirstBossDiesAndTheScheduleGoesOnToGalaxy2) {
    FirstGalaxy galaxy = play_first_galaxy(8);
    if (!galaxy.has_boss_wave)
        GTEST_SKIP() << "the bosses have not landed: the first galaxy has no boss wave";
    ASSERT_TRUE(galaxy.ended) << "the first galaxy did not end within 20 minutes";
    EXPECT_TRUE(galaxy.boss_shown);
    EXPECT_TRUE(galaxy.boss_gone);
    EXPECT_EQ(galaxy.next_intro, "Galaxy 2");
    EXPECT_EQ(galaxy.errors, 0u);
}

TEST(GameScenario, TheGameOverReachesTheScoreServerAndShowsTheTable) {
    scores::testing::TempFolder folder;
    testing::ScoreServerProcess server(ASTRAL_BINARY_DIR "/astral-scores", (folder.path() / "scores.db").string());
    ASSERT_FALSE(server.url().empty()) << "astral-scores did not start";
    auto one_ship = [](World& world) {
        world.find_template("Player")->get_component<PlayerController>()->initialLife = 0;
    };
    HeadlessGame::Setup online = setup(9);
    online.adjust = one_ship;
    online.scores_url = server.url();
    HeadlessGame run(online);
    ASSERT_TRUE(run.loaded());
    ASSERT_TRUE(run.run_for(5, [&] { return run.count("Player") > 0; }));
    ASSERT_TRUE(run.run_for(4));  // past the immune start
    GameObject* player = run.world().find_with_tag("Player");
    ASSERT_NE(player, nullptr) << "the ship died before it was shot down";
    auto* ship = player->get_component<PlayerController>();
    ship->applyDamage(ship->health());
    // The autopilot enters its name and submits it; the table comes back from the server with the name on it.
    bool over = false, listed = false;
    ASSERT_TRUE(run.run_for(30, [&] {
        over = over || manager(run).isGameover();
        listed = shown(run.world(), "Canvas/HighscoreFromGameover") &&
                 text_at(run, "Canvas/HighscoreFromGameover/Row01/Name") == "Autopilot";
        return listed;
    }));
    EXPECT_TRUE(over);
    EXPECT_TRUE(listed);
    EXPECT_EQ(run.errors(), 0u);
}

}  // namespace
}  // namespace astral
