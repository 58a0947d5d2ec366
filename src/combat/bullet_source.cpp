/*
 * Judges by the object's tag alone whether a shot from the given side may hit it, so an object
 * with no special tag counts as a target.
 */
#include "combat/bullet_source.h"

#include "engine/core/game_object.h"

namespace astral {

bool is_target(const GameObject& object, BulletSource source) {
    if (object.compare_tag("Boundary") || object.compare_tag("Bullet") || object.compare_tag("Powerup")) return false;
    if (object.compare_tag("Player") && source == BulletSource::player) return false;
    if (object.compare_tag("Enemy") && source == BulletSource::enemy) return false;
    return true;
}

}  // namespace astral
