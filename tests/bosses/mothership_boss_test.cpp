/*
 * Runs a mothership through simulated frames and checks its flight, its volleys and the droids it
 * releases. make() places a boss with fixed speeds and a patrol band, and damage of 500 or 800
 * moves it to the medium or low phase before a measurement. The flight tests read the body's
 * velocity after a step, often turned into a word by leg(); the firing tests read the shot journal
 * and count droid copies. Cases that share a world destroy their boss and step before the next one
 * starts.
 */
#include "bosses/mothership_boss.h"

#include <gtest/gtest.h>

#include <string>

#include "bosses/boss_fixture.h"
#include "combat/enemy.h"
#include "engine/physics/rigidbody.h"

namespace astral {
namespace {

using S = FSMSystem::StateID;
using testing::ExpectedShot;

// Adds no behaviour to Enemy, so health, score and death are Enemy's own.
class Droid : public Enemy {
    ASTRAL_COMPONENT(Droid, Enemy)
};
ASTRAL_DEFINE_COMPONENT(Droid);

class MothershipTest : public testing::BossTest {
protected:
    // Initialised after the base fixture, whose add_template it needs, and before any test body
    // calls make().
    GameObject& droidTemplate = make_droid_template();

    /// A mothership at `position` with two weapons, patrolling the band [-2, 6] at 4 units a second.
    MothershipBoss& make(Vec3 position) {
        MothershipBoss& boss = add_boss<MothershipBoss>(position, 2, 1000);
        boss.posZ = {-2, 6};
        boss.VerticalSpeed = 4;
        boss.HorizontalSpeed = 3;
        boss.VerticalAcc = 8;
        boss.Droids = {droidTemplate};
        return boss;
    }
    std::vector<GameObject*> droids() const { return copies_named("Droid"); }

private:
    GameObject& make_droid_template() {
        GameObject& original = add_template("Droid", "Enemy");
        original.add_component<Rigidbody>();
        original.add_component<BoxCollider>().is_trigger = true;
        Droid& droid = original.add_component<Droid>();
        droid.maxHealth = 10;
        droid.score = 10;
        droid.boundaryX = {-100, 100};
        return original;
    }
};

/// The leg a velocity stands for.
std::string leg(Vec3 v) {
    const float eps = 1e-3f;
    if (v.z < -eps) return "dive";
    if (v.z > eps) return "climb";
    if (v.x < -eps) return "drift left";
    if (v.x > eps) return "drift right";
    return "rest";
}

TEST_F(MothershipTest, TheBandCycleDivesRestsClimbsDriftsAndDivesAgain) {
    MothershipBoss& boss = make({0, 0, 6});
    std::vector<std::string> legs;
    std::vector<float> starts;
    // Only changes of leg are stored, with the time at which each was first seen. The sixth leg
    // starts after at most 2 + 1 + 2 + 2 + 2 = 9 seconds, which the 600 steps have to cover.
    for (int i = 0; i < 600; ++i) {
        step();
        const std::string now = leg(body(boss).velocity());
        if (legs.empty() || legs.back() != now) {
            legs.push_back(now);
            starts.push_back(world.time());
        }
    }
    ASSERT_GE(legs.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(legs.begin(), legs.begin() + 6),
              (std::vector<std::string>{"dive", "rest", "climb", "drift left", "dive", "rest"}));
    // Dive and climb cross the 8-unit band at 4 units a second; the rest lasts 0.5 to 1 s, the drift 1 to 2
    // s.
    EXPECT_NEAR(starts[1] - starts[0], 2, 0.03f);
    EXPECT_GE(starts[2] - starts[1], 0.5f - 0.03f);
    EXPECT_LE(starts[2] - starts[1], 1 + 0.03f);
    EXPECT_NEAR(starts[3] - starts[2], 2, 0.03f);
    EXPECT_GE(starts[4] - starts[3], 1 - 0.03f);
    EXPECT_LE(starts[4] - starts[3], 2 + 0.03f);
    // The margin of 0.1 leaves room for the step that carries the boss across an edge before its
    // velocity changes.
    EXPECT_LE(boss.transform().position().z, 6.1f);
    EXPECT_GE(boss.transform().position().z, -2.1f);
}

TEST_F(MothershipTest, AtTheTopItDriftsTowardAndAcrossTheCentreLine) {
    struct Case {
        float x;
        float velocityX;
    };
    // The boss heads for x = 0 at HorizontalSpeed: from 3 it goes left, from -3 it goes right.
    // Exactly on the line it goes left.
    for (const Case& c : {Case{0, -3}, Case{3, -3}, Case{-3, 3}}) {
        MothershipBoss& boss = make({c.x, 0, 6});
        // The upward velocity is what selects the drift; a boss at rest at the top starts a dive
        // instead.
        body(boss).set_velocity({0, 0, 4});  // a climb that has reached the top
        step();
        EXPECT_EQ(body(boss).velocity(), Vec3(c.velocityX, 0, 0)) << "x " << c.x;
        world.destroy(boss.object());
        step();
    }
}

TEST_F(MothershipTest, AtRestInsideTheBandItNeverStartsToMove) {
    MothershipBoss& inside = make({0, 0, 2});
    // At rest above the band a boss dives in its first step, while at rest inside it stays put.
    // The volley test relies on this to hold its boss still at z 2.
    MothershipBoss& above = make({10, 0, 9});
    step();
    EXPECT_EQ(body(inside).velocity(), Vec3(0, 0, 0));
    EXPECT_EQ(leg(body(above).velocity()), "dive");
    run_for(5);
    EXPECT_EQ(body(inside).velocity(), Vec3(0, 0, 0));
    EXPECT_EQ(inside.transform().position().z, 2);
}

TEST_F(MothershipTest, DivesGetFasterAndTheLowPhasePlungesFromRest) {
    struct Case {
        const char* name;
        int damage;
        float speedAfterOneSecond;
    };
    const Case cases[] = {
        {"high", 0, 4}, {"medium", 500, 12}, {"low", 800, 8},  // VerticalAcc 8 from rest
    };
    for (const Case& c : cases) {
        MothershipBoss& boss = make({0, 0, 20});
        // With the top at 19 the boss starts one unit above the band. The bottom is out of reach,
        // as even 12 units a second covers only 12 units in the measured second.
        boss.posZ = {-100, 19};  // room for a long dive
        step();
        // The damage selects the phase, and the two steps let the change take effect before
        // velocity and position are reset.
        boss.applyDamage(c.damage);
        step(2);
        // Back above the band, at rest: the next dive is the phase's own.
        body(boss).set_velocity(Vec3::zero());
        body(boss).set_position({0, 0, 20});
        step();
        run_for(1);
        // The high phase dives at VerticalSpeed, 4, and the medium phase at three times that, 12.
        // The low phase gains 8 units a second squared for one second, which gives 8.
        EXPECT_NEAR(-body(boss).velocity().z, c.speedAfterOneSecond, 0.2f) << c.name;
        world.destroy(boss.object());
        step();
    }
}

TEST_F(MothershipTest, ThePlungeStopsDeadAtTheBottomAndTheAccelerationEnds) {
    MothershipBoss& boss = make({0, 0, 6});
    step();
    boss.applyDamage(800);
    step(2);
    // The boss is now at rest, so the loop below also waits for 0.5 s of world time; without that
    // it would end before the plunge had begun.
    body(boss).set_velocity(Vec3::zero());
    body(boss).set_position({0, 0, 6});
    // 8 units at 8 units a second squared: about 1.4 seconds.
    while (leg(body(boss).velocity()) != "rest" || world.time() < 0.5f) step();
    // The plunge ends at about 11 units a second, so one step can carry the boss well past -2
    // before it stops; half a unit is allowed for that.
    EXPECT_LE(boss.transform().position().z, -2.0f);
    EXPECT_GE(boss.transform().position().z, -2.5f);
    const Vec3 stopped = boss.transform().position();
    // Any acceleration still applied would set the boss moving again within these ten steps.
    step(10);
    EXPECT_EQ(body(boss).velocity(), Vec3(0, 0, 0));
    EXPECT_EQ(boss.transform().position(), stopped);
}

TEST_F(MothershipTest, VolleysOfEachPhaseWithTheirDroids) {
    struct Phase {
        const char* name;
        int damage;
        float period;
        size_t droids;
        std::vector<ExpectedShot> volley;
    };
    const Phase phases[] = {
        {"high", 0, 5, 1, {{0, 0, false}, {0, 1, false}}},
        {"medium", 500, 5, 2, {{0, 0, false}, {0, 1, false}}},
        {"low", 800, 6, 2, {{0, 0, true}, {0, 1, true}, {3, 0, true}, {3, 1, true}}},
    };
    for (const Phase& phase : phases) {
        MothershipBoss& boss = make({0, 0, 2});  // at rest inside the band, 4 units below its top
        player_to_the_right_of(boss);
        step();
        boss.applyDamage(phase.damage);
        run_for(3.1f);  // the phase changes and the first volley's delayed shots
        // Droids and shots left from the phase change would distort the counts, so both are
        // cleared before a volley is timed.
        for (GameObject* droid : droids()) world.destroy(*droid);
        step();
        journal.clear();
        // Moving the fire time to 0.05 s ahead puts one volley inside the next 0.1 s, whatever the
        // phase had scheduled.
        boss.NextFireTime = world.time() + 0.05f;
        run_for(0.1f);
        EXPECT_EQ(droids().size(), phase.droids) << phase.name;
        run_for(phase.period + 0.02f);
        ASSERT_FALSE(journal.empty()) << phase.name;
        // Times count from the first shot. One period must hold the whole volley, including the
        // low phase's shots after 3 s; the 0.03 s that follow can hold only the undelayed shots of
        // the next volley.
        const float start = journal.front().time;
        expect_schedule(shots_between(start, start + phase.period), phase.volley, phase.name);
        expect_schedule(shots_between(start + phase.period, start + phase.period + 0.03f),
                        at_once(phase.volley), phase.name);
        // Two volleys have now left, so the high phase has 2 droids out and the other phases 4.
        EXPECT_EQ(droids().size(), 2 * phase.droids) << phase.name;
        world.destroy(boss.object());
        for (GameObject* droid : droids()) world.destroy(*droid);
        step();
    }
}

TEST_F(MothershipTest, DroidsLeaveOnlyTwoUnitsBelowTheTopAndAreThrownTowardTheCentre) {
    struct Case {
        float z;
        size_t droids;
    };
    // The limit is 6 - 2 = 4 and is inclusive: a boss at 4 releases a droid, one at 4.1 does not.
    for (const Case& c : {Case{4.1f, 0}, Case{4, 1}, Case{6, 0}}) {
        MothershipBoss& boss = make({3, 0, c.z});
        // Set before the first step, because that step already fires and releases. The droid's
        // health of 10 then becomes 20.
        boss.SetDifficulty(2);
        step();
        EXPECT_EQ(droids().size(), c.droids) << "z " << c.z;
        EXPECT_FALSE(journal.empty()) << "z " << c.z;  // the weapons fire all the same
        for (GameObject* droid : droids()) {
            // From x = 3 the centre lies to the left, so the x speed must be negative; the z speed
            // is zero or downward.
            const Vec3 v = droid->get_component<Rigidbody>()->velocity();
            EXPECT_GE(v.x, -5.0f);
            EXPECT_LE(v.x, -2.5f);
            EXPECT_GE(v.z, -5.0f);
            EXPECT_LE(v.z, 0.0f);
            EXPECT_EQ(droid->get_component<Droid>()->maxHealth, 20);
            world.destroy(*droid);
        }
        world.destroy(boss.object());
        journal.clear();
        step();
    }
}

TEST_F(MothershipTest, TheDroidsStillAliveDieWithTheMothership) {
    MothershipBoss& boss = make({0, 0, 2});
    boss.score = 100;
    step();
    // The volley in the first step released one droid, and three direct calls make four.
    for (int i = 0; i < 3; ++i) boss.releaseDroid();
    step();
    // This is a copy of the list, so the references can still be tested after the boss is gone.
    std::vector<Ref<GameObject>> released = boss.releasedDroids();
    ASSERT_EQ(released.size(), 4u);
    // One droid dies first, in the same frame: it gives its score once and is skipped.
    released[1]->get_component<Droid>()->applyDamage(10);
    boss.applyDamage(1000);
    // Read before any step, so the scores must be given at once. The sum is 4 * 10 + 100 = 140;
    // counting the dead droid twice would give 150.
    EXPECT_EQ(manager.score(), 4 * 10 + 100);
    step();
    for (const Ref<GameObject>& droid : released) EXPECT_FALSE(droid);
}

}  // namespace
}  // namespace astral
