/*
 * Drives an enemy that flies in, then changes speed, opens fire and turns toward the player. The
 * whole course is one routine begun in start(), which launches a separate keepFiring routine for
 * each weapon and then goes on with the facing alone.
 */
#include "combat/targeting_enemy.h"

#include "combat/weapon.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(TargetingEnemy, ASTRAL_FIELD(initialSpeed), ASTRAL_FIELD(verticalSpeed),
                        ASTRAL_FIELD(firingDelay), ASTRAL_FIELD(durationStart),
                        ASTRAL_FIELD(enabledTargetingOnce));

void TargetingEnemy::start() {
    Enemy::start();
    Rigidbody* body = get_component<Rigidbody>();
    // An initialSpeed of 0 leaves the body's velocity as it was until the random wait ends.
    if (body && initialSpeed > 0) body->set_velocity({0, 0, -initialSpeed});
    start_routine(targeting());
}

Routine TargetingEnemy::targeting() {
    co_await wait_seconds(world().random().range(durationStart.min, durationStart.max));
    if (Rigidbody* body = get_component<Rigidbody>()) body->set_velocity({0, 0, -verticalSpeed});
    // Firing starts before the player is looked up, so the weapons work even when none is found.
    for (const Ref<Weapon>& weapon : weapons) start_routine(keepFiring(weapon, firingDelay));

    Ref<GameObject> player = world().find_with_tag("Player");
    if (!player) {
        world().log().info("Can't find the object of player.");
        co_return;
    }
    while (const GameObject* ship = player.get()) {
        // While the ship waits to respawn it is parked above the plane: keep the last facing.
        Vec3 position = ship->transform().position();
        if (position.y == 0) {
            facePlayer(position);
            // Reached only after a real turn attempt, so a parked ship does not use up the single
            // aim.
            if (enabledTargetingOnce) co_return;
        }
        co_await next_frame();
    }
}

void TargetingEnemy::facePlayer(Vec3 playerPosition) {
    Vec3 toPlayer = playerPosition - transform().position();
    // At the same spot there is no direction to look in, so the rotation stays.
    if (toPlayer.sqr_length() == 0) return;
    transform().set_rotation(Quat::look_rotation(toPlayer, transform().up()));
}

}  // namespace astral
