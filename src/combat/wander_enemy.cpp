/*
 * Steers the ship purely through its rigidbody's velocity. After an initial wait, one endless
 * routine alternates a sideways phase toward x = 0 with a straight phase, each lasting a freshly
 * drawn time. Every weapon fires from a routine of its own, so shooting does not depend on the
 * movement phases.
 */
#include "combat/wander_enemy.h"

#include "combat/weapon.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(WanderEnemy, ASTRAL_FIELD(forwardSpeed), ASTRAL_FIELD(wanderSpeed),
                        ASTRAL_FIELD(minZ), ASTRAL_FIELD(durationStart), ASTRAL_FIELD(durationHorizontal),
                        ASTRAL_FIELD(durationStraight));

void WanderEnemy::start() {
    Enemy::start();
    _rigidbody = get_component<Rigidbody>();
    if (Rigidbody* body = _rigidbody.get()) body->set_velocity(transform().forward() * forwardSpeed);
    start_routine(wander());
    for (const Ref<Weapon>& weapon : weapons) start_routine(keepFiring(weapon, std::nullopt));
}

float WanderEnemy::drawSeconds(Limit range) const {
    return world().random().range(range.min, range.max);
}

Routine WanderEnemy::wander() {
    co_await wait_seconds(drawSeconds(durationStart));
    for (;;) {
        // Looked up again after each wait, since the body may be gone when the routine resumes.
        if (Rigidbody* body = _rigidbody.get()) turnTowardCentre(*body);
        co_await wait_seconds(drawSeconds(durationHorizontal));
        if (Rigidbody* body = _rigidbody.get()) flyStraight(*body);
        co_await wait_seconds(drawSeconds(durationStraight));
    }
}

void WanderEnemy::turnTowardCentre(Rigidbody& body) const {
    // The side is chosen once per phase, so a ship may cross the centre and keep going. At x = 3
    // with wanderSpeed 2 the sideways velocity is -2; x = 0 counts as the positive side.
    float side = body.position().x >= 0 ? 1.0f : -1.0f;
    Vec3 velocity = body.velocity();
    body.set_velocity({-side * wanderSpeed, velocity.y, velocity.z});
}

void WanderEnemy::flyStraight(Rigidbody& body) const {
    Vec3 velocity = body.velocity();
    // Depth is tested only as a straight phase begins, so a ship can pass minZ during a sideways
    // phase.
    bool holdDepth = minZ > 0 && body.position().z <= minZ;
    body.set_velocity({0, velocity.y, holdDepth ? 0.0f : velocity.z});
}

}  // namespace astral
