/*
 * Fires volleys from fixed tables and steers the ship in the first health phase only. At each
 * physics step the current state's Reason compares the boss's health with the limit of its phase,
 * and its Act then moves or fires. The timers NextMoveTime and NextFireTime belong to the boss and
 * not to the states, so they outlive a change of phase unless the state being left resets them.
 */
#include "bosses/battleship_boss.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(BattleshipBoss, ASTRAL_FIELD(ZMin), ASTRAL_FIELD(verticalSpeed),
                        ASTRAL_FIELD(horizontalSpeed), ASTRAL_FIELD(horiBoostSpeed));

using S = FSMSystem::StateID;
using T = FSMSystem::Transition;

namespace {

// Reads as weapon 1 straight at once, then weapons 4 and 5 aimed one second later.
constexpr VolleyShot HIGH_VOLLEY[] = {{0, 1, false}, {1, 4, true}, {1, 5, true}};
constexpr VolleyShot MEDIUM_VOLLEY[] = {
    {0, 0, false}, {0.75f, 2, false}, {0.75f, 3, false}, {1.5f, 4, true}, {1.5f, 5, true}};
constexpr VolleyShot LOW_VOLLEY[] = {{0, 0, false}, {0, 1, false}, {0.5f, 4, true},
                                     {1, 5, true},  {2, 2, true},  {2.5f, 3, true}};

// Each period is longer than the last delay in its table (3.5 against 2.5 seconds in the low
// phase), so a volley's delayed shots are due before the next volley of that phase starts.
constexpr float HIGH_VOLLEY_PERIOD = 3.5f;
constexpr float MEDIUM_VOLLEY_PERIOD = 2.5f;
constexpr float LOW_VOLLEY_PERIOD = 3.5f;
constexpr float MEDIUM_FIRST_VOLLEY_DELAY = 3.0f;
constexpr Limit SWAY_DECISION_DELAY{0.5f, 2.0f};

void fireWhenDue(BattleshipBoss& boss, Volley volley, float period) {
    if (boss.volleyDue(period)) boss.fireVolley(volley);
}

}  // namespace

void BattleshipBoss::InitializeFSM() {
    Log& log = world().log();
    buildPhaseMachine(std::make_shared<Battleship_HighHealthState>(log),
                      std::make_shared<Battleship_MediumHealthState>(log),
                      std::make_shared<Battleship_LowHealthState>(log));
}

// ---- high health
// ------------------------------------------------------------------------------------------------

Battleship_HighHealthState::Battleship_HighHealthState(Log& log)
    : BossState(log, S::Battleship_HighHealthState) {}

void Battleship_HighHealthState::Reason(GameObject*, GameObject& npc) {
    // Stored before the health check, because a transition leads to DoOnLeaving, which is handed
    // no object and depends on this reference.
    Battleship = bossOf(npc);
    if (BattleshipBoss* boss = Battleship.get()) moveOnBelow(*boss, MEDIUM_HEALTH_RATE, T::MediumHealth);
}

void Battleship_HighHealthState::Act(GameObject*, GameObject& npc) {
    Battleship = bossOf(npc);
    BattleshipBoss* boss = Battleship.get();
    if (!boss) return;
    // The side of the sway is read before the advance moves the boss.
    float x = boss->transform().position().x;
    advance(*boss);
    sway(*boss, x);
    fireWhenDue(*boss, HIGH_VOLLEY, HIGH_VOLLEY_PERIOD);
}

// At x = 3 with a horizontalSpeed of 2 the sideways velocity becomes -2 and holds until the next
// decision, so the boss can cross the centre line before it turns back.
void Battleship_HighHealthState::sway(BattleshipBoss& boss, float x) const {
    World& world = boss.world();
    if (world.time() < boss.NextMoveTime) return;
    boss.NextMoveTime = world.time() + world.random().range(SWAY_DECISION_DELAY.min, SWAY_DECISION_DELAY.max);
    if (Rigidbody* body = boss.get_component<Rigidbody>()) {
        body->set_velocity({-sign(x) * boss.horizontalSpeed, 0, body->velocity().z});
    }
}

// Tests the depth before it moves, so the last step may end slightly past ZMin: from 10.05 with a
// step of 0.1 towards a ZMin of 10 it stops at 9.95.
void Battleship_HighHealthState::advance(BattleshipBoss& boss) const {
    Transform& transform = boss.transform();
    if (transform.position().z <= boss.ZMin) return;
    float step = boss.verticalSpeed * boss.world().delta_time();
    transform.set_position(transform.position() + transform.forward() * step);
}

void Battleship_HighHealthState::DoOnLeaving() {
    BattleshipBoss* boss = Battleship.get();
    if (!boss) return;
    if (Rigidbody* body = boss->get_component<Rigidbody>()) body->set_velocity({0, 0, body->velocity().z});
    // Replaces the due time left by the high phase; a phase left at 20 seconds has its first
    // medium volley at 23.
    boss->NextFireTime = boss->world().time() + MEDIUM_FIRST_VOLLEY_DELAY;
}

// ---- medium health
// ----------------------------------------------------------------------------------------------

Battleship_MediumHealthState::Battleship_MediumHealthState(Log& log)
    : BossState(log, S::Battleship_MediumHealthState) {}

void Battleship_MediumHealthState::Reason(GameObject*, GameObject& npc) {
    // The comparison is strict: with a maxHealth of 200, a health of 50 stays in this phase and 49
    // leaves it.
    if (BattleshipBoss* boss = bossOf(npc)) moveOnBelow(*boss, LOW_HEALTH_RATE, T::LowHealth);
}

void Battleship_MediumHealthState::Act(GameObject*, GameObject& npc) {
    if (BattleshipBoss* boss = bossOf(npc)) fireWhenDue(*boss, MEDIUM_VOLLEY, MEDIUM_VOLLEY_PERIOD);
}

// ---- low health
// -------------------------------------------------------------------------------------------------

Battleship_LowHealthState::Battleship_LowHealthState(Log& log)
    : BossState(log, S::Battleship_LowHealthState) {}

// The last phase: nothing to move on to.
void Battleship_LowHealthState::Reason(GameObject*, GameObject& npc) {
    // Called only for its warning about a wrong object; the result is not needed.
    bossOf(npc);
}

void Battleship_LowHealthState::Act(GameObject*, GameObject& npc) {
    // The first volley here waits for the due time that the medium phase left behind.
    if (BattleshipBoss* boss = bossOf(npc)) fireWhenDue(*boss, LOW_VOLLEY, LOW_VOLLEY_PERIOD);
}

}  // namespace astral
