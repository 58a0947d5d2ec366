/*
 * Runs a battleship boss in the fixture's world and checks its firing in each health phase, its
 * sway and its descent. make() places a boss with six recording weapons, damage moves it between
 * phases, and physics steps advance time while the weapons write into the shared journal. The
 * tests cut that journal into time windows and compare them with the expected schedules.
 */
#include "bosses/battleship_boss.h"

#include <gtest/gtest.h>

#include "bosses/boss_fixture.h"
#include "engine/physics/rigidbody.h"

namespace astral {
namespace {

using S = FSMSystem::StateID;

class BattleshipTest : public testing::BossTest {
protected:
    /// A battleship at `position` that does not advance unless ZMin is lowered, and sways at 2 units a
    /// second.
    BattleshipBoss& make(Vec3 position) {
        BattleshipBoss& boss = add_boss<BattleshipBoss>(position, 6);
        boss.ZMin = position.z;
        boss.verticalSpeed = 5;
        boss.horizontalSpeed = 2;
        return boss;
    }
};

TEST_F(BattleshipTest, VolleysOfEachPhaseFollowTheirSchedules) {
    struct Phase {
        const char* name;
        int damage;
        float period;
        std::vector<testing::ExpectedShot> volley;
    };
    const Phase phases[] = {
        {"high", 0, 3.5f, {{0, 1, false}, {1, 4, true}, {1, 5, true}}},
        {"medium",
         50,
         2.5f,
         {{0, 0, false}, {0.75f, 2, false}, {0.75f, 3, false}, {1.5f, 4, true}, {1.5f, 5, true}}},
        {"low",
         80,
         3.5f,
         {{0, 0, false}, {0, 1, false}, {0.5f, 4, true}, {1, 5, true}, {2, 2, true}, {2.5f, 3, true}}},
    };
    for (const Phase& phase : phases) {
        BattleshipBoss& boss = make({0, 0, 5});
        player_to_the_right_of(boss);
        step();
        boss.applyDamage(phase.damage);
        // Two steps for the phase changes, and time for the first volley's delayed shots.
        run_for(1.1f);
        journal.clear();
        // Set after the phase changes, because entering the medium phase puts the next volley
        // three seconds ahead and would overwrite it.
        boss.NextFireTime = world.time() + 0.1f;
        // For the high phase this is 3.62 s: 0.1 s of waiting, the 3.5 s period, and 0.02 s so
        // that the start of the second volley is recorded too.
        run_for(0.1f + phase.period + 0.02f);
        ASSERT_FALSE(journal.empty()) << phase.name;
        const float start = journal.front().time;
        expect_schedule(shots_between(start, start + phase.period), phase.volley, phase.name);
        expect_schedule(shots_between(start + phase.period, start + phase.period + 0.03f),
                        at_once(phase.volley), phase.name);
        world.destroy(boss.object());
        step();
    }
}

TEST_F(BattleshipTest, TheFirstVolleyFiresAtTheFirstPhysicsStep) {
    make({0, 0, 5});
    step();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].weapon, 1);
}

TEST_F(BattleshipTest, SwayHeadsForTheCentreLineAndCrossesIt) {
    struct Case {
        float x;
        float velocityX;
    };
    // A boss at x 0 counts as right of the centre: it moves at -2, like the one at 3.
    for (const Case& c : {Case{0, -2}, Case{3, -2}, Case{-3, 2}}) {
        BattleshipBoss& boss = make({c.x, 0, 5});
        step();
        EXPECT_EQ(body(boss).velocity().x, c.velocityX) << "x " << c.x;
        world.destroy(boss.object());
        step();
    }
}

TEST_F(BattleshipTest, TheMediumPhaseStopsTheSwayAndPausesThreeSeconds) {
    BattleshipBoss& boss = make({3, 0, 5});
    step();
    ASSERT_EQ(body(boss).velocity(), Vec3(-2, 0, 0));
    boss.applyDamage(41);
    step();
    EXPECT_EQ(boss.currentStateID(), S::Battleship_MediumHealthState);
    EXPECT_EQ(body(boss).velocity(), Vec3(0, 0, 0));
    const float change = world.time();
    EXPECT_FLOAT_EQ(boss.NextFireTime, change + 3);
    run_for(3.01f);
    // The high volley began one step before the change, so its shots due at 1 s land 0.98 s after
    // it, inside the 0.021 s tolerance. The window ends before 3 s to keep the medium volley out.
    expect_schedule(shots_between(change, change + 2.99f), {{1, 4, true}, {1, 5, true}},
                    "the high volley's rest");
    expect_schedule(shots_between(change + 3, change + 3.01f), {{0, 0, false}}, "the first medium volley");
}

TEST_F(BattleshipTest, ItAdvancesDownToZMinAndNoFurther) {
    BattleshipBoss& high = make({20, 0, 10});
    high.ZMin = 5;
    BattleshipBoss& low = make({-20, 0, 2});
    low.ZMin = 5;
    // The upper boss needs about one second for its 5 units, so two seconds also show that it
    // stays there.
    run_for(2);
    // 5 units a second in steps of 0.1 units: it stops at the first step at or below ZMin.
    EXPECT_NEAR(high.transform().position().z, 5, 0.11f);
    EXPECT_LE(high.transform().position().z, 5.0f);
    EXPECT_FLOAT_EQ(low.transform().position().z, 2);
    // The one below ZMin still sways and fires.
    EXPECT_NE(body(low).velocity().x, 0);
    EXPECT_FALSE(journal.empty());
}

}  // namespace
}  // namespace astral
