/*
 * Damages targets in a sphere through a coroutine that start launches, while a timed removal of
 * the object limits how long the zone lasts.
 */
#include "combat/area_of_effect.h"

#include <unordered_set>

#include "combat/damageable.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(AreaOfEffect, ASTRAL_FIELD(bulletSource), ASTRAL_FIELD(duration), ASTRAL_FIELD(radius),
                        ASTRAL_FIELD(damageInterval), ASTRAL_FIELD(damage));

void AreaOfEffect::start() {
    SfxBase::start();
    // Position and settings are passed by value, so the zone stays where it began and later
    // changes to the fields do not reach the running routine.
    start_routine(damageArea(transform().position(), radius, damage, damageInterval));
    world().destroy(object(), duration);
}

Routine AreaOfEffect::damageArea(Vec3 center, float rad, int dmg, float interval) {
    // The first pass comes at once: an interval of 0.5 gives passes at about 0, 0.5 and 1 s.
    for (;;) {
        damagePass(center, rad, dmg);
        if (interval <= 0) co_return;
        co_await wait_seconds(interval);
    }
}

void AreaOfEffect::damagePass(Vec3 center, float rad, int dmg) {
    // An object with several colliders in the sphere is damaged once per pass.
    std::unordered_set<Handle, HandleHash> handled;
    for (Collider* collider : world().physics().overlap_sphere(center, rad)) {
        GameObject& target = collider->object();
        if (target.marked_for_destroy()) continue;
        // The insert fails for an object already seen in this pass.
        if (!handled.insert(target.handle()).second) continue;
        if (!is_target(target, bulletSource)) continue;
        if (Damageable* damageable = target.get_component<Damageable>()) damageable->applyDamage(dmg);
    }
}

}  // namespace astral
