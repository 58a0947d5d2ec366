/*
 * Checks what the bosses share: set-up with the status panel, phase changes, delayed shots, and
 * the slow motion after a death. PhaseBoss is a small boss whose two NotingState objects append
 * their calls to its list, which shows the order in which a physics step runs Reason and Act. The
 * three real bosses go through phases_after for their health limits, and their states are also
 * called directly with a wrong object. A step follows the damage, since phases change in the step
 * and not in the hit.
 */
#include "bosses/boss.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bosses/battleship_boss.h"
#include "bosses/boss_fixture.h"
#include "bosses/flagship_boss.h"
#include "bosses/mothership_boss.h"

namespace astral {
namespace {

using S = FSMSystem::StateID;
using T = FSMSystem::Transition;

/// A state that notes its calls in its boss's list; the first one moves on below 60 % health.
class NotingState : public FSMSystem::State {
public:
    NotingState(Log& log, S id, std::string name, std::vector<std::string>& calls)
        : State(log, id), name_(std::move(name)), calls_(calls) {}
    // Defined below PhaseBoss, because the body needs that class complete while PhaseBoss needs
    // this one to build its states.
    void Reason(GameObject*, GameObject& npc) override;
    void Act(GameObject*, GameObject&) override { calls_.push_back("act " + name_); }

private:
    std::string name_;
    // Refers to the list in the boss, so a test can empty it with clear() and the states go on
    // writing to the same one.
    std::vector<std::string>& calls_;
};

class PhaseBoss : public Boss {
    ASTRAL_COMPONENT(PhaseBoss, Boss)
public:
    std::vector<std::string> calls;

protected:
    // Links High to Medium and gives Medium no way out. No start state is named here; the tests
    // expect High, the first one added.
    void InitializeFSM() override {
        auto high =
            std::make_shared<NotingState>(world().log(), S::Battleship_HighHealthState, "High", calls);
        high->AddTransition(T::MediumHealth, S::Battleship_MediumHealthState);
        Fsm = std::make_unique<FSMSystem>(world().log());
        Fsm->AddState(high);
        Fsm->AddState(
            std::make_shared<NotingState>(world().log(), S::Battleship_MediumHealthState, "Medium", calls));
    }
};
ASTRAL_DEFINE_COMPONENT(PhaseBoss);

// Notes the call before it asks for a change, so the step that leaves High still lists its Reason.
// The ID check matters because Medium runs this code too and has no transition of its own. The
// object passed in must carry a PhaseBoss.
void NotingState::Reason(GameObject*, GameObject& npc) {
    calls_.push_back("reason " + name_);
    PhaseBoss& boss = *npc.get_component<PhaseBoss>();
    if (ID() == S::Battleship_HighHealthState && boss.healthFraction() < 0.6f)
        boss.SetTransition(T::MediumHealth);
}

class BossBaseTest : public testing::BossTest {
protected:
    /// The boss's phase after each of the hits, one physics step after each.
    template <class B>
    std::vector<S> phases_after(std::vector<int> hits) {
        B& boss = add_boss<B>({0, 0, 5}, 0);
        step();
        std::vector<S> phases;
        for (int damage : hits) {
            boss.applyDamage(damage);
            step();
            phases.push_back(boss.currentStateID());
        }
        world.destroy(boss.object());
        step();
        return phases;
    }
};

TEST_F(BossBaseTest, SetUpShowsThePanelWithTheNameAndStartsInTheHighPhase) {
    PhaseBoss& boss = add_boss<PhaseBoss>({0, 0, 5}, 0);
    step();
    EXPECT_TRUE(panel.active_self());
    EXPECT_EQ(panel.transform().find("BossName")->object().get_component<Text>()->text, "Test Boss");
    EXPECT_EQ(boss.currentStateID(), S::Battleship_HighHealthState);
    EXPECT_TRUE(world_log().lines().empty());
}

TEST_F(BossBaseTest, AMissingShipOrPanelIsAnErrorAndTheBossStillFights) {
    struct Case {
        const char* name;
        bool withShip;
        bool withPanel;
        const char* error;
    };
    const Case cases[] = {
        {"no ship", false, true, "Can't find the game object of player."},
        {"no panel", true, false, "Can't find the UI for this boss."},
    };
    for (const Case& c : cases) {
        world.log().clear();
        // Both settings are written in every round, so the second case gets its ship back.
        player.set_tag(c.withShip ? "Player" : "Untagged");
        manager.UiBossStatus = c.withPanel ? &panel : nullptr;
        PhaseBoss& boss = add_boss<PhaseBoss>({0, 0, 5}, 0);
        step();
        EXPECT_TRUE(logged(LogLevel::error, c.error)) << c.name;
        EXPECT_EQ(boss.calls, (std::vector<std::string>{"reason High", "act High"})) << c.name;
        world.destroy(boss.object());
        step();
    }
}

TEST_F(BossBaseTest, APhaseChangesAtTheNextPhysicsStepAndTheNewPhaseActsInIt) {
    PhaseBoss& boss = add_boss<PhaseBoss>({0, 0, 5}, 0);
    step();
    boss.calls.clear();
    boss.applyDamage(41);
    EXPECT_TRUE(boss.calls.empty());
    step();
    // High decides and Medium acts within one step, but Medium's own Reason waits for the
    // following step. This is why a boss hit past two limits needs two steps to get there.
    EXPECT_EQ(boss.calls, (std::vector<std::string>{"reason High", "act Medium"}));
}

TEST_F(BossBaseTest, PhaseThresholdsOfEachBoss) {
    // Health 100 → 60 → 59 → 25 → 24, and one hit from 100 to 20.
    const std::vector<int> hits = {40, 1, 34, 1};
    // Health 20 is below both limits, yet the first step reaches just the medium phase; the hit of
    // 0 gives the step that reaches the low one.
    const std::vector<int> oneHit = {80, 0};
    // The phases at exactly 60 and 25 show that both limits are strict: 60 still counts as high
    // and 25 as medium.
    EXPECT_EQ(phases_after<BattleshipBoss>(hits),
              (std::vector<S>{S::Battleship_HighHealthState, S::Battleship_MediumHealthState,
                              S::Battleship_MediumHealthState, S::Battleship_LowHealthState}));
    EXPECT_EQ(phases_after<FlagshipBoss>(hits),
              (std::vector<S>{S::Flagship_HighHealthState, S::Flagship_MediumHealthState,
                              S::Flagship_MediumHealthState, S::Flagship_LowHealthState}));
    EXPECT_EQ(phases_after<MothershipBoss>(hits),
              (std::vector<S>{S::Mothership_HighHealthState, S::Mothership_MediumHealthState,
                              S::Mothership_MediumHealthState, S::Mothership_LowHealthState}));
    EXPECT_EQ(phases_after<BattleshipBoss>(oneHit),
              (std::vector<S>{S::Battleship_MediumHealthState, S::Battleship_LowHealthState}));
}

TEST_F(BossBaseTest, AStateGivenAnotherObjectWarnsAtEveryCall) {
    Log& log = world.log();
    std::vector<std::pair<std::shared_ptr<FSMSystem::State>, const char*>> states = {
        {std::make_shared<Battleship_HighHealthState>(log), "Battleship"},
        {std::make_shared<Battleship_MediumHealthState>(log), "Battleship"},
        {std::make_shared<Battleship_LowHealthState>(log), "Battleship"},
        {std::make_shared<Flagship_HighHealthState>(log), "Flagship"},
        {std::make_shared<Flagship_MediumHealthState>(log), "Flagship"},
        {std::make_shared<Flagship_LowHealthState>(log), "Flagship"},
        {std::make_shared<Mothership_HighHealthState>(log), "Mothership"},
        {std::make_shared<Mothership_MediumHealthState>(log), "Mothership"},
        {std::make_shared<Mothership_LowHealthState>(log), "Mothership"},
    };
    // A boss of another kind is as wrong as a plain object.
    GameObject& other = add_boss<PhaseBoss>({0, 0, 5}, 0).object();
    for (const auto& [state, owner] : states) {
        log.clear();
        state->Reason(&player, other);
        state->Act(&player, other);
        const std::string warning = std::string("This state can only handle ") + owner + ".";
        ASSERT_EQ(world_log().lines().size(), 2u) << to_string(state->ID());
        for (const LogLine& line : world_log().lines()) {
            EXPECT_EQ(line.level, LogLevel::warning);
            EXPECT_EQ(line.text, warning);
        }
    }
}

TEST_F(BossBaseTest, ADelayedShotOfABossThatDiesFirstNeverFires) {
    // The weapons are not the bosses' own, so only the end of the delayed shot can keep them silent.
    GameObject& armoury = world.create_object("Armoury");
    Ref<Weapon> straight = add_weapon(armoury, 0);
    Ref<Weapon> aimed = add_weapon(armoury, 1);
    PhaseBoss& doomed = add_boss<PhaseBoss>({0, 0, 5}, 0);
    PhaseBoss& survivor = add_boss<PhaseBoss>({0, 0, 5}, 0);
    step();
    for (PhaseBoss* boss : {&doomed, &survivor}) {
        // Each routine is started on the boss that fires, which ties the pending shot to that
        // boss's life although the weapon lives on elsewhere.
        boss->start_routine(boss->delayFire(straight, 3));
        boss->start_routine(boss->delayAimFire(aimed, player, 3));
    }
    run_for(1);
    doomed.applyDamage(100);
    run_for(1.9f);
    EXPECT_TRUE(journal.empty());
    run_for(0.2f);
    // The survivor's two shots, and no others.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].weapon, 0);
    EXPECT_EQ(journal[1].weapon, 1);
}

TEST_F(BossBaseTest, DeathHidesThePanelGivesScoreAndSlowsTheGameForTwoRealSeconds) {
    PhaseBoss& boss = add_boss<PhaseBoss>({0, 0, 5}, 0);
    boss.score = 500;
    Ref<GameObject> object = boss.object();
    step();
    boss.applyDamage(100);
    // Checked before any step: the panel, the time scale and the score change inside applyDamage
    // itself.
    EXPECT_FALSE(panel.active_self());
    EXPECT_EQ(world.time_scale(), 0.25f);
    EXPECT_EQ(manager.score(), 500);
    step();
    EXPECT_FALSE(object);
    // The boss is already gone here, so the return to normal speed can't depend on its object.
    // With the step above this makes 98 steps of 0.02 s.
    step(97);  // 1.96 s of real time
    EXPECT_EQ(world.time_scale(), 0.25f);
    step(4);  // 2.04 s
    EXPECT_EQ(world.time_scale(), 1.0f);
}

TEST_F(BossBaseTest, APauseDuringTheSlowMotionFreezesItAndTheSlowMotionStillEndsAtNormalSpeed) {
    PhaseBoss& boss = add_boss<PhaseBoss>({0, 0, 5}, 0);
    step();
    boss.applyDamage(100);
    step(25);  // 0.5 s of real time, 0.125 s of game time
    manager.TogglePause();
    // Four seconds of real time pass, twice the length of the slow motion. The scale stays 0
    // because the wait counts game time, which stands still.
    step(200);
    EXPECT_EQ(world.time_scale(), 0.0f);
    manager.TogglePause();
    EXPECT_EQ(world.time_scale(), 1.0f);
    // The routine is still waiting with 0.375 s of game time to go, though resuming has already
    // set the speed to 1.
    EXPECT_EQ(world.routines().live_count(), 1u);
    run_for(0.4f);  // the rest of the slow motion's half second of game time
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_EQ(world.routines().live_count(), 0u);
}

}  // namespace
}  // namespace astral
