/*
 * Checks the flagship boss: its volleys of weapons and lasers, its travel between way points, its
 * rests, and its turning in the low phase. make() keeps the boss silent with a long start delay,
 * so a test that needs a volley sets NextFireTime itself after a first step. Shots are read from
 * the fixture's journal, where lasers carry numbers from 100 on. Travel is followed through
 * nextPoint(), which changes at the moment of arrival and before the rest.
 */
#include "bosses/flagship_boss.h"

#include <gtest/gtest.h>

#include <map>

#include "bosses/boss_fixture.h"

namespace astral {
namespace {

using S = FSMSystem::StateID;
using testing::ExpectedShot;

constexpr Vec3 A{-4, 0, 6};
constexpr Vec3 B{0, 0, 6};
constexpr Vec3 C{4, 0, 6};

class FlagshipTest : public testing::BossTest {
protected:
    /// A flagship at `position` with eight weapons and eleven lasers (noted as 100 to 110) that holds still
    /// for 2 seconds while they fire. Its first volley comes only when a test sets NextFireTime.
    FlagshipBoss& make(Vec3 position, std::vector<Vec3> wayPoints) {
        FlagshipBoss& boss = add_boss<FlagshipBoss>(position, 8);
        for (int i = 0; i < 11; ++i) boss.Lasers.push_back(add_weapon(boss.object(), LASER_INDEX_BASE + i));
        // The tests take this one duration as the hold for the whole volley; the other ten lasers
        // get no value of their own here.
        boss.Lasers[0]->FireDuration = 2;
        // Longer than the longest run here, 4000 steps or 80 s, so no volley disturbs the tests of
        // travel.
        boss.StartDelay = 1000;
        boss.WayPoints = std::move(wayPoints);
        return boss;
    }
};

// Builds the shots of a volley's lasers, straight and at offset 0. The 100 must match
// LASER_INDEX_BASE, which is protected in the fixture and out of reach for a free function.
std::vector<ExpectedShot> lasers(std::initializer_list<int> indices) {
    std::vector<ExpectedShot> out;
    for (int i : indices) out.push_back({0, 100 + i, false});
    return out;
}

// Keeps the order of its arguments, which matters because expect_schedule compares shot by shot:
// at offset 0 the lasers must come before weapon 0.
std::vector<ExpectedShot> concat(std::vector<ExpectedShot> a, const std::vector<ExpectedShot>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(FlagshipTest, VolleysOfEachPhaseFollowTheirSchedules) {
    const std::vector<ExpectedShot> high = concat(lasers({0, 1, 10}), {{0, 0, false},
                                                                       {3, 0, false},
                                                                       {4, 4, true},
                                                                       {4.25f, 7, true},
                                                                       {4.5f, 5, true},
                                                                       {4.75f, 6, true},
                                                                       {6, 0, false},
                                                                       {7, 2, true},
                                                                       {8, 3, true}});
    const std::vector<ExpectedShot> full =
        concat(lasers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), {{0, 0, false},
                                                            {2, 1, true},
                                                            {3, 0, false},
                                                            {4, 4, true},
                                                            {4.25f, 7, true},
                                                            {4.5f, 5, true},
                                                            {4.75f, 6, true},
                                                            {6, 0, false},
                                                            {6, 2, true},
                                                            {7, 3, true},
                                                            {8, 2, true},
                                                            {8, 4, true},
                                                            {8.25f, 7, true},
                                                            {9, 3, true}});
    struct Phase {
        const char* name;
        int damage;
        const std::vector<ExpectedShot>& volley;
    };
    const Phase phases[] = {{"high", 0, high}, {"medium", 50, full}, {"low", 80, full}};
    for (const Phase& phase : phases) {
        // Without a turn rate, the low phase keeps its heading and aimed shots stay turned toward the ship.
        FlagshipBoss& boss = make({0, 0, 5}, {{0, 0, 5}, {0, 0, 6}});
        player_to_the_right_of(boss);
        step();
        boss.applyDamage(phase.damage);
        step(2);
        journal.clear();
        boss.NextFireTime = world.time() + 0.1f;
        // Covers 0.1 s of waiting, the 10 s period and a margin that lets the next volley begin.
        // Its first instant holds 4 shots in the high phase and 12 in the others.
        run_for(10.2f);
        ASSERT_FALSE(journal.empty()) << phase.name;
        const float start = journal.front().time;
        expect_schedule(shots_between(start, start + 10), phase.volley, phase.name);
        expect_schedule(shots_between(start + 10, start + 10.03f), at_once(phase.volley), phase.name);
        world.destroy(boss.object());
        step();
    }
}

TEST_F(FlagshipTest, ArrivalIsWithinASquaredDistanceOfOneTenth) {
    struct Case {
        float distance;
        bool arrived;
    };
    // Squared, 0.3 gives 0.09 and counts as arrived, while 0.33 gives 0.1089 and does not.
    for (const Case& c : {Case{0.3f, true}, Case{0.33f, false}}) {
        FlagshipBoss& boss = make(B + Vec3{c.distance, 0, 0}, {B, C});
        step();
        EXPECT_EQ(boss.nextPoint(), c.arrived ? C : B) << c.distance;
        world.destroy(boss.object());
        step();
    }
}

TEST_F(FlagshipTest, TheNextPointIsOneOfTheOthersChosenByTheDraw) {
    struct Case {
        uint32_t draw;
        Vec3 next;
    };
    // With B left out, A and C remain; the lowest draw takes the first and the highest the last,
    // with no step past the end.
    for (const Case& c : {Case{0, A}, Case{0xFFFFFFFFu, C}}) {
        script_random({c.draw});
        FlagshipBoss& boss = make(B, {A, B, C});
        boss.WayPoints = {B, A, C};  // the first point is where it starts
        step();
        EXPECT_EQ(boss.nextPoint(), c.next);
        world.destroy(boss.object());
        step();
    }
}

TEST_F(FlagshipTest, TravelNeverPicksThePointJustReachedAndPicksTheOthersEvenly) {
    FlagshipBoss& boss = make(A, {A, B, C});
    // At 40 units a second a step covers 0.8 units, so legs of 4 or 8 units take about 5 or 10
    // steps and the run holds enough picks for a fair count.
    boss.MovementSpeed = 40;
    std::map<float, int> picks;  // by X
    Vec3 reached = boss.nextPoint();
    for (int i = 0; i < 4000; ++i) {
        step();
        // A pick that equals the point just reached would not show here; the arrivals would then stop.
        if (boss.nextPoint() == reached) continue;
        reached = boss.nextPoint();
        ++picks[reached.x];
    }
    int total = picks[A.x] + picks[B.x] + picks[C.x];
    ASSERT_GT(total, 300);
    // With 600 picks, for example, each point must have between 152 and 248 of them.
    for (Vec3 p : {A, B, C}) EXPECT_NEAR(picks[p.x], total / 3.0, total * 0.08) << p.x;
}

TEST_F(FlagshipTest, WithTwoPointsItShuttlesAndRestsAtEachEnd) {
    FlagshipBoss& boss = make(A, {A, C});
    boss.MovementSpeed = 8;
    boss.DelayAfterPoint = {0.5f, 0.5f};
    std::vector<Vec3> targets;
    for (int i = 0; i < 300; ++i) {
        step();
        // The list grows when the target changes, which is at each arrival. The boss starts on A,
        // so the first entry is already C.
        if (targets.empty() || targets.back() != boss.nextPoint()) targets.push_back(boss.nextPoint());
    }
    // 8 units at 8 a second plus half a second of rest per leg: four legs in six seconds.
    EXPECT_EQ(targets, (std::vector<Vec3>{C, A, C, A, C}));
    // At the next arrival it rests: the position holds.
    while (boss.nextPoint() == targets.back()) step();
    const Vec3 arrival = boss.transform().position();
    run_for(0.4f);
    EXPECT_EQ(boss.transform().position(), arrival);
}

TEST_F(FlagshipTest, AVolleyDuringARestHoldsTheBossForTheLasersFireDuration) {
    struct Case {
        const char* name;
        float rest;
        float moveAfter;  // from the volley
    };
    // The rest begins 0.1 s before the volley. Undisturbed, the long one would end 4.9 s after the
    // volley and the short one 0.9 s after it; both must end at 2 s.
    const Case cases[] = {{"a longer rest is cut short", 5, 2}, {"a shorter rest is drawn out", 1, 2}};
    for (const Case& c : cases) {
        FlagshipBoss& boss = make(A, {A, C});
        boss.MovementSpeed = 1;
        boss.DelayAfterPoint = {c.rest, c.rest};
        step();  // arrives at A at once and rests
        boss.NextFireTime = world.time() + 0.1f;
        run_for(0.1f);
        const float volley = world.time();
        const Vec3 held = boss.transform().position();
        run_for(c.moveAfter - 0.05f);
        EXPECT_EQ(boss.transform().position(), held) << c.name;
        run_for(0.1f);
        EXPECT_NE(boss.transform().position(), held) << c.name;
        EXPECT_NEAR(world.time() - volley, c.moveAfter + 0.05f, 0.03f);
        world.destroy(boss.object());
        step();
    }
}

TEST_F(FlagshipTest, TheLowPhaseTurnsTowardTheShipOrTheCentreWhileTheShipIsParked) {
    struct Case {
        const char* name;
        Vec3 boss;
        Vec3 ship;
        Vec3 facing;
    };
    // A ship at y 10 is off the plane and counts as parked, so the boss at x 4 turns to the
    // origin, which is direction (-1, 0, 0). At the origin itself there is no direction to take,
    // and the boss keeps the heading the fixture gave it, (0, 0, -1).
    const Case cases[] = {
        {"ship on the plane", {4, 0, 0}, {4, 0, 6}, {0, 0, 1}},
        {"ship parked", {4, 0, 0}, {4, 10, 6}, {-1, 0, 0}},
        {"ship parked, boss on the centre: no turn", {0, 0, 0}, {4, 10, 6}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        FlagshipBoss& boss = make(c.boss, {c.boss, c.boss + Vec3{0, 0, 1}});
        boss.RotationSpeed = 10;
        player.transform().set_position(c.ship);
        step();
        boss.applyDamage(80);
        run_for(1);
        EXPECT_EQ(boss.currentStateID(), S::Flagship_LowHealthState);
        const Vec3 forward = boss.transform().forward();
        EXPECT_NEAR(forward.x, c.facing.x, 1e-3f) << c.name;
        EXPECT_NEAR(forward.z, c.facing.z, 1e-3f) << c.name;
        world.destroy(boss.object());
        step();
    }
}

}  // namespace
}  // namespace astral
