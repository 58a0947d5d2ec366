/*
 * Measures when, where and with what health RandomSpawnWave creates copies of its templates, and
 * when the wave object goes away. Each test fills a wave with sets, takes one step, calls spawn()
 * with a difficulty factor and watches the named copies over game time. Ordinary waves end with
 * their first finished set, boss waves with the last object they created.
 */
#include "game/random_spawn_wave.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat/asteroid.h"
#include "combat/enemy_fixture.h"

namespace astral {
namespace {

class RandomSpawnWaveTest : public testing::CombatTest {
protected:
    GameManager& manager = add_game_manager();
    GameObject& fighter = make_template<testing::Hull>("Fighter", "Enemy");
    GameObject& rock = make_template<Asteroid>("Rock", "Asteroid");

    template <class T>
    GameObject& make_template(const std::string& name, const std::string& tag) {
        // The half turn and the maximum health of 10 are baselines: copies must keep the rotation,
        // and their health must scale with the factor while the template stays at 10.
        GameObject& original = add_template(name, tag);
        original.transform().set_rotation(Quat::euler(0, 180, 0));
        original.add_component<Rigidbody>();
        original.add_component<T>().maxHealth = 10;
        return original;
    }
    // The centre x of 1 and the spread of 4 put copies between 1 - 4 = -3 and 1 + 4 = 5. The y of
    // 0 and z of 20 are the same for each copy.
    static RandomSpawnSet set_of(GameObject& original, int number, float interval) {
        return RandomSpawnSet{number, interval, {1, 0, 20}, 4, {original}};
    }
    RandomSpawnWave& make_wave(std::vector<RandomSpawnSet> sets, bool isBoss = false) {
        GameObject& object = world.create_object("Wave");
        object.set_tag("Wave");
        RandomSpawnWave& wave = object.add_component<RandomSpawnWave>();
        wave.isBoss = isBoss;
        wave.randomSpawnSets = std::move(sets);
        return wave;
    }
    /// Game times at which copies of `name` appeared, over `seconds`.
    std::vector<double> creation_times(const std::string& name, float seconds) {
        // Copies that exist before the first step are given the current time, because spawn() can
        // create the first one within its call. After that the count is compared step by step. It
        // can only grow here, so no copy may be destroyed while this runs.
        std::vector<double> times;
        size_t seen = copies_named(name).size();
        for (size_t i = 0; i < seen; ++i) times.push_back(world.time_precise());
        double end = world.time_precise() + seconds;
        while (world.time_precise() < end) {
            step();
            for (size_t now = copies_named(name).size(); seen < now; ++seen)
                times.push_back(world.time_precise());
        }
        return times;
    }
};

TEST_F(RandomSpawnWaveTest, SetsGrowAndQuickenWithDifficultyExceptAsteroidsAndBosses) {
    struct Case {
        const char* name;
        float difficulty;
        bool asteroids, isBoss;
        size_t count;
        double spacing;
        int health;
    };
    // The factor multiplies the number and divides the interval: 5 x 1.1 = 5.5 gives 5 copies
    // about 1.82 seconds apart. Asteroids and boss waves keep number and interval, yet their
    // health still scales: 10 x 1.3000001 gives 13.
    const Case cases[] = {
        {"factor 1", 1.0f, false, false, 5, 2.0, 10},
        {"factor 1.1: 5.5 truncated", 1.1f, false, false, 5, 2.0 / 1.1, 11},
        {"factor 1.3000001: 6.5000005 truncated", 1.3000001f, false, false, 6, 2.0 / 1.3000001, 13},
        {"asteroids keep their set", 1.3000001f, true, false, 5, 2.0, 13},
        {"a boss wave keeps its set", 1.3000001f, false, true, 5, 2.0, 13},
    };
    for (const Case& c : cases) {
        GameObject& original = c.asteroids ? rock : fighter;
        RandomSpawnWave& wave = make_wave({set_of(original, 5, 2)}, c.isBoss);
        Ref<GameObject> waveObject = wave.object();
        step();
        wave.spawn(c.difficulty);
        EXPECT_EQ(wave.randomSpawnSets[0].number, 5) << c.name << ": the wave's own set is unchanged";
        // Fourteen seconds outlast the longest case, 5 copies at 2 seconds each, so a surplus copy
        // would be seen too.
        std::vector<double> times = creation_times(original.name(), 14);
        ASSERT_EQ(times.size(), c.count) << c.name;
        for (size_t i = 1; i < times.size(); ++i) {
            // A copy is noticed only at the end of a step, so the measured gap can differ from the
            // exact one by about a step.
            EXPECT_NEAR(times[i] - times[i - 1], c.spacing, 0.021) << c.name << " copy " << i;
        }
        for (GameObject* copy : copies_named(original.name())) {
            EXPECT_EQ(copy->get_component<Damageable>()->maxHealth, c.health) << c.name;
            Vec3 p = copy->transform().position();
            EXPECT_GE(p.x, -3) << c.name;
            EXPECT_LE(p.x, 5) << c.name;
            EXPECT_EQ(p.y, 0) << c.name;
            EXPECT_EQ(p.z, 20) << c.name;
            EXPECT_NEAR(copy->transform().euler_angles().y, 180, 1e-3f)
                << c.name << ": the template's rotation";
            // The next case counts copies by the same name, so these must be gone first. The boss
            // wave is checked below before the removal takes effect.
            world.destroy(*copy);
        }
        EXPECT_EQ(waveObject.get() != nullptr, c.isBoss) << c.name << ": only a boss wave outlasts its set";
        step();
    }
    EXPECT_EQ(fighter.get_component<Damageable>()->maxHealth, 10) << "templates unchanged";
}

TEST_F(RandomSpawnWaveTest, TheWaveEndsWithItsFirstFinishedSet) {
    // The rocks would need 10 seconds and the fighters need 2, so the second set decides when the
    // wave ends.
    RandomSpawnWave& wave = make_wave({set_of(rock, 10, 1), set_of(fighter, 2, 1)});
    Ref<GameObject> waveObject = wave.object();
    step();
    wave.spawn(1);
    // Stops just short of 2 seconds; the 0.06 that follows passes that point.
    run_for(1.96f);
    EXPECT_TRUE(waveObject.alive());
    run_for(0.06f);
    EXPECT_EQ(waveObject.get(), nullptr) << "gone after 2 x 1 s, last wait included";
    size_t rocks = copies_named("Rock").size();
    EXPECT_LT(rocks, 10u);
    run_for(10);
    EXPECT_EQ(copies_named("Rock").size(), rocks) << "the longer set is cut short";
    EXPECT_EQ(copies_named("Fighter").size(), 2u);
}

TEST_F(RandomSpawnWaveTest, ASetOfNothingEndsItsWaveAtOnce) {
    // The empty set finishes at once despite its interval of 5. The other set has created its
    // first copy by then and loses the remaining two.
    RandomSpawnWave& wave = make_wave({set_of(fighter, 0, 5), set_of(fighter, 3, 1)});
    Ref<GameObject> waveObject = wave.object();
    step();
    wave.spawn(1);
    step();
    EXPECT_EQ(waveObject.get(), nullptr);
    EXPECT_EQ(copies_named("Fighter").size(), 1u);
}

TEST_F(RandomSpawnWaveTest, ABossWaveLastsUntilItsLastObjectIsGone) {
    RandomSpawnWave& wave = make_wave({set_of(fighter, 1, 0.5f)}, true);
    Ref<GameObject> waveObject = wave.object();
    step();
    // A factor of 2 must not turn the single boss into two, and 10 seconds are far more than the
    // set's half second.
    wave.spawn(2);
    run_for(10);
    ASSERT_EQ(copies_named("Fighter").size(), 1u);
    EXPECT_TRUE(waveObject.alive());
    world.destroy(*copies_named("Fighter")[0]);
    // One step more than the removal itself, so the wave can notice that its last object is gone.
    step(2);
    EXPECT_EQ(waveObject.get(), nullptr);
}

}  // namespace
}  // namespace astral
