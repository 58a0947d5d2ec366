// The galaxy and wave schedule of GameManager, run from restart on a small scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/enemy_fixture.h"
#include "engine/audio/audio_source.h"
#include "game/game_manager.h"
#include "game/game_scene_fixture.h"
#include "game/random_spawn_wave.h"
#include "presentation/background_scroller.h"
#include "support/test_world.h"

namespace astral {
namespace {

// Builds waves and ships as templates and lets restart run the schedule on them. The introduction
// is cut to 0.1 seconds, so the times in the tests are that much plus the wave durations.
class WaveScheduleTest : public testing::CombatTest {
protected:
    testing::GameScene scene{world};
    GameManager& manager = scene.manager;
    BackgroundScroller& background = world.create_object("Background").add_component<BackgroundScroller>();
    GameObject& fighter = make_ship("Fighter");

    void SetUp() override {
        WorldTest::SetUp();
        manager.BgScroller = background;
        manager.stageInterval = 0.1f;
        // Keeps the shuttle out of tests that do not ask for it. A draw of exactly 0 would still
        // bring one, as the shuttle test shows.
        manager.probShuttleSpawnPerWave = 0;
        // Runs the manager's start-up before a test sets its galaxies and restarts.
        step();
    }
    GameObject& make_ship(const std::string& name) {
        GameObject& original = world.create_template(name);
        original.set_tag("Enemy");
        original.add_component<testing::Hull>().maxHealth = 10;
        return original;
    }
    /// A wave template with one set of `number` fighters, one a second.
    Ref<Wave> wave(const std::string& name, float duration, int number = 0, bool isBoss = false) {
        // With the default number of 0 the wave creates no lasting schedule of its own and ends at
        // once, while the manager still waits for its duration. The name matters, because tests
        // find a wave's start in the log by it.
        GameObject& original = world.create_template(name);
        original.set_tag("Wave");
        RandomSpawnWave& w = original.add_component<RandomSpawnWave>();
        w.duration = duration;
        w.isBoss = isBoss;
        w.randomSpawnSets = {RandomSpawnSet{number, 1, {0, 0, 20}, 3, {fighter}}};
        return w;
    }
    const Text& label() const { return *manager.UiTextDisplay; }
    bool jingle_playing() const {
        // The jingle may be on any source of the pool, and a source can keep its clip after it has
        // stopped, so both clip and playback are checked.
        for (const Ref<AudioSource>& source : scene.audio.SfxSources) {
            if (source->clip == scene.audio.Clip_GalaxyIntro && source->is_playing()) return true;
        }
        return false;
    }
};

// Plays three short galaxies over and over. Stage numbers keep counting through the passes, so
// stages 4, 7, 10 and so on open a new pass, and the factor may change only there.
TEST_F(WaveScheduleTest, EachGalaxyOpensWithItsIntroductionAndPassesRaiseTheFactor) {
    Ref<Wave> quiet = wave("Quiet", 0.1f);
    // The null entry in the first galaxy must be passed over without stopping the schedule.
    manager.galaxies = {Stage{{quiet, nullptr}}, Stage{{quiet}}, Stage{{quiet}}};
    manager.restart();
    step();
    EXPECT_TRUE(jingle_playing());
    EXPECT_EQ(label().text, "Galaxy 1");
    EXPECT_TRUE(label().object().active_self());
    EXPECT_TRUE(background.isBoostEnabled);
    run_for(0.1f);
    EXPECT_FALSE(label().object().active_self());
    EXPECT_FALSE(background.isBoostEnabled);

    // The factor at the start of each pass after the first, as single-precision sums of 0.1.
    const std::vector<float> expected = {
        1.1f,       1.2f,       1.3000001f, 1.4000001f, 1.5000001f, 1.6000001f, 1.7000002f, 1.8000002f,
        1.9000002f, 2.0000002f, 2.1000001f, 2.2f,       2.3f,       2.3999999f, 2.4999998f, 2.5999997f,
        2.6999996f, 2.7999995f, 2.8999994f, 2.9999993f, 3.0999992f, 3.0999992f, 3.0999992f};
    std::vector<float> factors;
    // Starts with the first introduction, which is already over, so index 2 is galaxy 3 and index
    // 3 is galaxy 4.
    std::vector<std::string> intros = {label().text};
    int stage = manager.stage();
    EXPECT_EQ(manager.difficultyFactor(), 1.0f);
    while (factors.size() < expected.size()) {
        step();
        // The label stays up for several frames, so a text is recorded only when it differs from
        // the last one.
        if (label().object().active_self() && (intros.empty() || intros.back() != label().text)) {
            intros.push_back(label().text);
        }
        if (manager.stage() != stage) {
            stage = manager.stage();
            // With three galaxies a remainder of 1 marks the first of a pass. Stage 4 gives 4 % 3
            // = 1 and adds a factor; stages 5 and 6 must still have the same one.
            if (stage % 3 == 1)
                factors.push_back(manager.difficultyFactor());
            else
                EXPECT_EQ(manager.difficultyFactor(), factors.empty() ? 1.0f : factors.back()) << stage;
        }
    }
    // Compared exactly, so the additions must be done in single precision and in this order.
    // 2.9999993 still gets its rise to 3.0999992, and there the factor stays.
    EXPECT_EQ(factors, expected);
    ASSERT_GE(intros.size(), 4u);
    EXPECT_EQ(intros[2], "Galaxy 3");
    EXPECT_EQ(intros[3], "Galaxy 4") << "the first of the second pass";
}

TEST_F(WaveScheduleTest, WavesComeOneDurationApart) {
    manager.galaxies = {Stage{{wave("First", 3, 2), wave("Second", 3, 2)}}};
    manager.restart();
    // Just past the introduction, so the first wave has begun and has created the first of its two
    // fighters.
    run_for(0.12f);
    EXPECT_TRUE(logged(LogLevel::info, "First"));
    EXPECT_EQ(copies_named("Fighter").size(), 1u);
    // Brings the clock to 3.02 seconds, still within the first wave, which began after the
    // introduction and lasts 3. The next 0.1 carries it over the end.
    run_for(2.9f);
    EXPECT_FALSE(logged(LogLevel::info, "Second"));
    run_for(0.1f);
    EXPECT_TRUE(logged(LogLevel::info, "Second"));
}

TEST_F(WaveScheduleTest, ABossWaveHoldsTheScheduleUntilItsBossIsGone) {
    // The boss wave has a duration of 1 second, so after 10 seconds only its living fighter can be
    // holding the next wave back.
    manager.galaxies = {Stage{{wave("BossWave", 1, 1, true), wave("After", 1)}}};
    manager.restart();
    run_for(10);
    EXPECT_FALSE(logged(LogLevel::info, "After"));
    ASSERT_EQ(copies_named("Fighter").size(), 1u);
    world.destroy(*copies_named("Fighter")[0]);
    step(3);
    EXPECT_TRUE(logged(LogLevel::info, "After"));
}

// The boss dies early, but the shuttle's delay is still running. The schedule has to wait for it
// and then start the next wave, without losing the shuttle.
TEST_F(WaveScheduleTest, ABossWaveGoneBeforeTheShuttleStillBringsItThenGoesOn) {
    manager.objShuttle = make_ship("Shuttle");
    manager.probShuttleSpawnPerWave = 1;
    // A value of 1 makes the delay 4 x 1 = 4 seconds. Counted from the end of the introduction,
    // the shuttle is due at about 4.1 seconds: absent at 3.9, there after the last 0.2.
    script_random({Random::raw_for_value(1)});  // the shuttle delay is the wave's whole duration
    manager.galaxies = {Stage{{wave("BossWave", 4, 1, true), wave("After", 1)}}};
    manager.restart();
    run_for(0.2f);
    ASSERT_EQ(copies_named("Fighter").size(), 1u);
    world.destroy(*copies_named("Fighter")[0]);
    run_for(3.7f);
    EXPECT_TRUE(copies_named("Shuttle").empty());
    EXPECT_FALSE(logged(LogLevel::info, "After"));
    run_for(0.2f);
    EXPECT_EQ(copies_named("Shuttle").size(), 1u);
    EXPECT_TRUE(logged(LogLevel::info, "After"));
}

TEST_F(WaveScheduleTest, TheShuttleComesByItsChanceOnItsLine) {
    GameObject& shuttle = make_ship("Shuttle");
    manager.objShuttle = shuttle;
    manager.posZShuttle = 18;
    manager.posXShuttle = {-2, 2};
    struct Case {
        const char* name;
        float probability;
        uint32_t draw;
        bool comes;
        float x;
    };
    // The draw is compared with the chance inclusively, so 0 against 0 brings the shuttle and the
    // highest draw passes only a chance of 1. The draw shows in the position too: 0 gives the
    // minimum of -2, the highest gives 2 + 1 = 3.
    const Case cases[] = {
        {"chance 0 and a draw of exactly 0", 0, 0, true, -2},
        {"chance 1 and the highest draw: one unit beyond the maximum", 1, 0xFFFFFFFFu, true, 3},
        {"a draw above the chance", 0.999f, 0xFFFFFFFFu, false, 0},
    };
    for (const Case& c : cases) {
        script_random({c.draw});
        manager.probShuttleSpawnPerWave = c.probability;
        manager.galaxies = {Stage{{wave(std::string("Wave ") + c.name, 1)}}};
        manager.restart();
        // Covers the introduction of 0.1 and the whole wave of 1 second, so even the longest
        // possible delay has passed.
        run_for(1.2f);
        std::vector<GameObject*> shuttles = copies_named("Shuttle");
        ASSERT_EQ(shuttles.size(), c.comes ? 1u : 0u) << c.name;
        if (c.comes) {
            Vec3 p = shuttles[0]->transform().position();
            EXPECT_EQ(p.x, c.x) << c.name;
            EXPECT_EQ(p.y, 0) << c.name;
            EXPECT_EQ(p.z, 18) << c.name;
            world.destroy(*shuttles[0]);
        }
        // Restart does nothing while a ship lives, so the ship has to go before the next case can
        // start its game.
        world.destroy(*manager.currentPlayer());
        step();
    }
}

// Five one-second waves in each of two galaxies with a chance of 1 give ten shuttles. Maximum
// health, current health and heal drop rate must be the template's values times the galaxy number.
TEST_F(WaveScheduleTest, TheShuttleGrowsWithTheGalaxyNumber) {
    testing::Hull& settings = *make_ship("Shuttle").get_component<testing::Hull>();
    settings.maxHealth = 50;
    settings.healDropRate = 0.1f;
    manager.objShuttle = settings.object();
    manager.posXShuttle = {-2, 2};
    manager.probShuttleSpawnPerWave = 1;
    Ref<Wave> quiet = wave("Quiet", 1);
    manager.galaxies = {Stage{{quiet, quiet, quiet, quiet, quiet}},
                        Stage{{quiet, quiet, quiet, quiet, quiet}}};
    manager.restart();
    // Two introductions of 0.1 seconds and two galaxies of five seconds each.
    run_for(0.1f + 5 + 0.1f + 5);
    std::vector<GameObject*> shuttles = copies_named("Shuttle");
    ASSERT_EQ(shuttles.size(), 10u);
    bool beyondMax = false;
    for (size_t i = 0; i < shuttles.size(); ++i) {
        const testing::Hull& hull = *shuttles[i]->get_component<testing::Hull>();
        // Taken from the position in the list: the first five shuttles belong to galaxy 1 and
        // expect a health of 50, the others to galaxy 2 and expect 100.
        const int galaxy = i < 5 ? 1 : 2;
        EXPECT_EQ(hull.maxHealth, 50 * galaxy) << "shuttle " << i;
        EXPECT_EQ(hull.health(), 50 * galaxy) << "shuttle " << i;
        EXPECT_FLOAT_EQ(hull.healDropRate, 0.1f * static_cast<float>(galaxy)) << "shuttle " << i;
        float x = shuttles[i]->transform().position().x;
        EXPECT_GE(x, -2);
        EXPECT_LE(x, 3);
        beyondMax = beyondMax || x > 2;
    }
    EXPECT_TRUE(beyondMax) << "the line reaches one unit past posXShuttle.max";
    EXPECT_EQ(settings.maxHealth, 50) << "the template is unchanged";
}

// An empty list must end the schedule with an error message. The factor staying at 1 shows that no
// pass was counted.
TEST_F(WaveScheduleTest, WithoutGalaxiesTheScheduleReportsAndStops) {
    manager.galaxies.clear();
    manager.restart();
    step(3);
    EXPECT_TRUE(logged(LogLevel::error, "There are no galaxies to play."));
    EXPECT_EQ(manager.difficultyFactor(), 1.0f);
}

}  // namespace
}  // namespace astral
