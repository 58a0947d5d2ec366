#include "bosses/mothership_boss.h"

#include "combat/damageable.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(MothershipBoss, ASTRAL_FIELD(posZ), ASTRAL_FIELD(HorizontalSpeed),
                        ASTRAL_FIELD(VerticalSpeed), ASTRAL_FIELD(VerticalAcc), ASTRAL_FIELD(Droids));

using S = FSMSystem::StateID;
using T = FSMSystem::Transition;

namespace {

constexpr VolleyShot STRAIGHT_VOLLEY[] = {{0, 0, false}, {0, 1, false}};
constexpr VolleyShot AIMED_VOLLEY[] = {{0, 0, true}, {0, 1, true}, {3, 0, true}, {3, 1, true}};

constexpr Limit DRIFT_DURATION{1, 2};
constexpr Limit REST_DURATION{0.5f, 1};
constexpr float MEDIUM_DIVE_FACTOR = 3;
constexpr Limit DROID_SIDEWAYS_FACTOR{0.5f, 1};
constexpr float DROID_THROW_SPEED = 5;
// Droids leave only once the boss is this far below the top of its band.
constexpr float DROID_RELEASE_DEPTH = 2;

/// The movement level of the high, medium and low phase.
enum PhaseLevel : int { HIGH_LEVEL = 0, MEDIUM_LEVEL = 1, LOW_LEVEL = 2 };

/// What a phase does at each step: its patrol, and its volley with the droids it releases.
struct Phase {
    int level;
    float volleyPeriod;
    int droidsPerVolley;
    Volley volley;
};
constexpr Phase HIGH_PHASE{HIGH_LEVEL, 5, 1, STRAIGHT_VOLLEY};
constexpr Phase MEDIUM_PHASE{MEDIUM_LEVEL, 5, 2, STRAIGHT_VOLLEY};
constexpr Phase LOW_PHASE{LOW_LEVEL, 6, 2, AIMED_VOLLEY};

/// One step of a phase: the patrol, then the volley when it is due, with its droids.
void patrolAndFire(MothershipBoss& boss, const Phase& phase) {
    boss.move(phase.level);
    if (!boss.volleyDue(phase.volleyPeriod)) return;
    if (boss.transform().position().z <= boss.posZ.max - DROID_RELEASE_DEPTH) {
        for (int i = 0; i < phase.droidsPerVolley; ++i) boss.releaseDroid();
    }
    boss.fireVolley(phase.volley);
}

}  // namespace

void MothershipBoss::InitializeFSM() {
    Log& log = world().log();
    buildPhaseMachine(std::make_shared<Mothership_HighHealthState>(log),
                      std::make_shared<Mothership_MediumHealthState>(log),
                      std::make_shared<Mothership_LowHealthState>(log));
}

// The cycle: dive (speed by phase), rest at the bottom, climb, drift sideways at the top, dive again. A phase
// change shows at the next dive; a leg under way goes on. The boss faces down the screen, so its forward
// direction is a dive.
void MothershipBoss::move(int stateLevel) {
    Rigidbody* body = get_component<Rigidbody>();
    if (!body) return;
    const Vec3 forward = transform().forward();
    if (IsAccelerating) body->set_velocity(body->velocity() + forward * (VerticalAcc * world().delta_time()));
    const float now = world().time();
    if (now < NextMoveTime) return;
    const Vec3 p = body->position();
    const Vec3 v = body->velocity();
    const float side = sign(p.x);
    Random& random = world().random();
    if (v.z >= 0 && p.z >= posZ.max) {
        if (v.z != 0) {
            // A climb has reached the top: drift toward and across the centre line.
            body->set_velocity({-side * HorizontalSpeed, 0, 0});
            NextMoveTime = now + random.range(DRIFT_DURATION.min, DRIFT_DURATION.max);
        } else {
            startDive(*body, stateLevel);
        }
    } else if (v.z <= 0 && p.z <= posZ.min) {
        if (v.z != 0) {
            // A dive has reached the bottom: stop dead and rest.
            IsAccelerating = false;
            body->set_velocity(Vec3::zero());
            NextMoveTime = now + random.range(REST_DURATION.min, REST_DURATION.max);
        } else {
            body->set_velocity(forward * -VerticalSpeed);
        }
    }
}

void MothershipBoss::startDive(Rigidbody& body, int stateLevel) {
    const Vec3 forward = transform().forward();
    switch (stateLevel) {
        case HIGH_LEVEL:
            body.set_velocity(forward * VerticalSpeed);
            break;
        case MEDIUM_LEVEL:
            body.set_velocity(forward * (VerticalSpeed * MEDIUM_DIVE_FACTOR));
            break;
        case LOW_LEVEL:
            // The plunge builds up from rest, step by step.
            body.set_velocity(Vec3::zero());
            IsAccelerating = true;
            break;
        default:
            break;
    }
}

void MothershipBoss::releaseDroid() {
    if (Droids.empty()) return;
    Random& random = world().random();
    const GameObject* original =
        Droids[static_cast<size_t>(random.range(0, static_cast<int>(Droids.size())))].get();
    const Vec3 position = transform().position();
    const float side = sign(position.x);
    const float sideways = random.range(DROID_SIDEWAYS_FACTOR.min, DROID_SIDEWAYS_FACTOR.max);
    const float down = random.range(0.0f, 1.0f);
    if (!original) return;
    GameObject& droid = world().instantiate(*original, position, transform().rotation());
    // A boss that no wave scaled has no factor yet; its droids then keep their template's health.
    if (Damageable* health = droid.get_component<Damageable>())
        health->SetDifficulty(Difficulty > 0 ? Difficulty : 1);
    if (Rigidbody* body = droid.get_component<Rigidbody>()) {
        body->set_velocity({side * sideways * -DROID_THROW_SPEED, 0, down * -DROID_THROW_SPEED});
    }
    ReleasedDroids.push_back(droid);
}

void MothershipBoss::DestroyAllDroids() {
    for (const Ref<GameObject>& droid : ReleasedDroids) {
        if (!droid.alive()) continue;
        if (Damageable* health = droid->get_component<Damageable>()) health->destroy();
    }
}

void MothershipBoss::destroy() {
    DestroyAllDroids();
    Boss::destroy();
}

// ---- the states
// -------------------------------------------------------------------------------------------------

Mothership_HighHealthState::Mothership_HighHealthState(Log& log)
    : BossState(log, S::Mothership_HighHealthState) {}

void Mothership_HighHealthState::Reason(GameObject*, GameObject& npc) {
    if (MothershipBoss* boss = bossOf(npc)) moveOnBelow(*boss, MEDIUM_HEALTH_RATE, T::MediumHealth);
}

void Mothership_HighHealthState::Act(GameObject*, GameObject& npc) {
    if (MothershipBoss* boss = bossOf(npc)) patrolAndFire(*boss, HIGH_PHASE);
}

Mothership_MediumHealthState::Mothership_MediumHealthState(Log& log)
    : BossState(log, S::Mothership_MediumHealthState) {}

void Mothership_MediumHealthState::Reason(GameObject*, GameObject& npc) {
    if (MothershipBoss* boss = bossOf(npc)) moveOnBelow(*boss, LOW_HEALTH_RATE, T::LowHealth);
}

void Mothership_MediumHealthState::Act(GameObject*, GameObject& npc) {
    if (MothershipBoss* boss = bossOf(npc)) patrolAndFire(*boss, MEDIUM_PHASE);
}

Mothership_LowHealthState::Mothership_LowHealthState(Log& log)
    : BossState(log, S::Mothership_LowHealthState) {}

// The last phase: nothing to move on to.
void Mothership_LowHealthState::Reason(GameObject*, GameObject& npc) {
    bossOf(npc);
}

void Mothership_LowHealthState::Act(GameObject*, GameObject& npc) {
    if (MothershipBoss* boss = bossOf(npc)) patrolAndFire(*boss, LOW_PHASE);
}

}  // namespace astral
