/*
 * Moves a boss between way points and fires timed salvos, with its three health phases as states.
 * A state's Act first moves the boss, then asks volleyDue whether the period is over and, if so,
 * fires lasers and a volley table. Movement and firing meet in NextMoveTime: arriving at a point
 * and firing lasers both set it, and UpdatePosition does nothing until that time has come. The
 * states add no data of their own; what must last from step to step sits in the boss.
 */
#include "bosses/flagship_boss.h"

#include <algorithm>

#include "combat/weapon.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace astral {

// NextMoveTime and NextPoint are not listed: start and the movement code set them at run time.
ASTRAL_DEFINE_COMPONENT(FlagshipBoss, ASTRAL_FIELD(StartDelay), ASTRAL_FIELD(MovementSpeed),
                        ASTRAL_FIELD(RotationSpeed), ASTRAL_FIELD(DelayAfterPoint), ASTRAL_FIELD(WayPoints),
                        ASTRAL_FIELD(Lasers));

using S = FSMSystem::StateID;
using T = FSMSystem::Transition;

namespace {

// A row holds the delay in seconds, the weapon index and whether the shot is aimed. Rows need not
// be in time order: here 8 stands before 4.
constexpr VolleyShot HIGH_VOLLEY[] = {
    {0, 0, false}, {3, 0, false},    {6, 0, false},   {7, 2, true},     {8, 3, true},
    {4, 4, true},  {4.25f, 7, true}, {4.5f, 5, true}, {4.75f, 6, true},
};
// The medium and the low phase fire the same salvo.
constexpr VolleyShot FULL_VOLLEY[] = {
    {0, 0, false},   {3, 0, false},    {6, 0, false}, {2, 1, true},     {6, 2, true},
    {7, 3, true},    {8, 2, true},     {9, 3, true},  {4, 4, true},     {4.25f, 7, true},
    {4.5f, 5, true}, {4.75f, 6, true}, {8, 4, true},  {8.25f, 7, true},
};
constexpr size_t FRONT_LASERS[] = {0, 1, 10};
// Longer than the largest delay in either table (9 in FULL_VOLLEY), so the delays of one salvo
// have run out before the next is due.
constexpr float VOLLEY_PERIOD = 10.0f;
// Squared distance below which a way point counts as reached (about 0.32 units).
constexpr float ARRIVAL_SQR_DISTANCE = 0.1f;

void fireFullVolleyWhenDue(FlagshipBoss& boss) {
    if (!boss.volleyDue(VOLLEY_PERIOD)) return;
    boss.FireAllLasers();
    boss.fireVolley(FULL_VOLLEY);
}

}  // namespace

void FlagshipBoss::start() {
    Boss::start();
    if (!WayPoints.empty()) NextPoint = WayPoints.front();
    // Set after Boss::start so that this value stands whatever the base does.
    NextFireTime = world().time() + StartDelay;
}

void FlagshipBoss::InitializeFSM() {
    Log& log = world().log();
    buildPhaseMachine(std::make_shared<Flagship_HighHealthState>(log),
                      std::make_shared<Flagship_MediumHealthState>(log),
                      std::make_shared<Flagship_LowHealthState>(log));
}

// The step is speed times frame time: at speed 4 and 0.02 s the boss moves 0.08 units. It does not
// snap to the point on arrival; 0.3 units away (0.09 squared) already counts as there.
void FlagshipBoss::UpdatePosition() {
    if (world().time() < NextMoveTime) return;
    Vec3 position = transform().position();
    position += (NextPoint - position).normalized() * (MovementSpeed * world().delta_time());
    transform().set_position(position);
    if ((NextPoint - position).sqr_length() < ARRIVAL_SQR_DISTANCE) pickNextPoint();
}

// Draws from a copy of the list without the point just reached: with A, B, C and the boss at B,
// index 0 or 1 picks A or C. Only the first match is erased, so a point listed twice can be drawn
// again.
void FlagshipBoss::pickNextPoint() {
    std::vector<Vec3> others = WayPoints;
    auto reached = std::find(others.begin(), others.end(), NextPoint);
    if (reached != others.end()) others.erase(reached);
    // With a single way point there is nowhere else to go: the boss stays on it.
    if (!others.empty()) NextPoint = others[world().random().range(0, static_cast<int>(others.size()))];
    NextMoveTime = world().time() + world().random().range(DelayAfterPoint.min, DelayAfterPoint.max);
}

// The first laser's FireDuration stands for all of them. The new time replaces a rest under way
// instead of adding to it.
void FlagshipBoss::holdWhileLasersFire() {
    const Weapon* first = Lasers.empty() ? nullptr : Lasers.front().get();
    NextMoveTime = world().time() + (first ? first->FireDuration : 0.0f);
}

// An index past the end or an empty slot is skipped, so a boss with fewer than 11 lasers simply
// fires no laser 10.
void FlagshipBoss::fireLaser(size_t index) {
    if (index >= Lasers.size()) return;
    if (Weapon* laser = Lasers[index].get()) laser->fire(0);
}

void FlagshipBoss::FireFrontLasers() {
    holdWhileLasersFire();
    for (size_t index : FRONT_LASERS) fireLaser(index);
}

void FlagshipBoss::FireAllLasers() {
    holdWhileLasersFire();
    for (size_t index = 0; index < Lasers.size(); ++index) fireLaser(index);
}

void FlagshipBoss::UpdateRotation(const GameObject& target) {
    Vec3 aim = target.transform().position();
    // A ship off the play plane is parked while it waits to respawn: face the centre of the field instead.
    if (aim.y != 0) aim = Vec3::zero();
    const Vec3 toAim = aim - transform().position();
    // Right on the aim point there is no direction to turn to: the boss keeps its facing.
    if (toAim.normalized() == Vec3::zero()) return;
    // The turn is capped per step: at 1 radian per second and 0.02 s it is at most 0.02 radians.
    Vec3 forward = rotate_towards(transform().forward(), toAim, RotationSpeed * world().delta_time(), 0);
    transform().set_rotation(Quat::look_rotation(forward, transform().up()));
}

// ---- the states
// -------------------------------------------------------------------------------------------------

Flagship_HighHealthState::Flagship_HighHealthState(Log& log) : BossState(log, S::Flagship_HighHealthState) {}

void Flagship_HighHealthState::Reason(GameObject*, GameObject& npc) {
    if (FlagshipBoss* boss = bossOf(npc)) moveOnBelow(*boss, MEDIUM_HEALTH_RATE, T::MediumHealth);
}

void Flagship_HighHealthState::Act(GameObject*, GameObject& npc) {
    FlagshipBoss* boss = bossOf(npc);
    if (!boss) return;
    // Moving comes before firing, so the hold that the lasers set takes effect from the next step.
    boss->UpdatePosition();
    if (!boss->volleyDue(VOLLEY_PERIOD)) return;
    boss->FireFrontLasers();
    boss->fireVolley(HIGH_VOLLEY);
}

Flagship_MediumHealthState::Flagship_MediumHealthState(Log& log)
    : BossState(log, S::Flagship_MediumHealthState) {}

void Flagship_MediumHealthState::Reason(GameObject*, GameObject& npc) {
    if (FlagshipBoss* boss = bossOf(npc)) moveOnBelow(*boss, LOW_HEALTH_RATE, T::LowHealth);
}

void Flagship_MediumHealthState::Act(GameObject*, GameObject& npc) {
    FlagshipBoss* boss = bossOf(npc);
    if (!boss) return;
    boss->UpdatePosition();
    fireFullVolleyWhenDue(*boss);
}

Flagship_LowHealthState::Flagship_LowHealthState(Log& log) : BossState(log, S::Flagship_LowHealthState) {}

// The last phase: nothing to move on to.
void Flagship_LowHealthState::Reason(GameObject*, GameObject& npc) {
    bossOf(npc);
}

void Flagship_LowHealthState::Act(GameObject* player, GameObject& npc) {
    FlagshipBoss* boss = bossOf(npc);
    if (!boss) return;
    boss->UpdatePosition();
    // Turning does not look at NextMoveTime, so it goes on while the boss rests or its lasers
    // fire. Without a player the facing stays as it is.
    if (player) boss->UpdateRotation(*player);
    fireFullVolleyWhenDue(*boss);
}

}  // namespace astral
