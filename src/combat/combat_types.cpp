/*
 * Adds the combat component types to the registry it is given, one call per class; Damageable and
 * Enemy, whose constructors are protected, are not added themselves, while TargetingEnemy, built
 * on Enemy, is.
 */
#include "combat/area_of_effect.h"
#include "combat/asteroid.h"
#include "combat/bullet.h"
#include "combat/destroy_by.h"
#include "combat/enemy_weapon.h"
#include "combat/laser.h"
#include "combat/targeting_enemy.h"
#include "combat/wander_enemy.h"
#include "engine/core/type_info.h"

namespace astral {

void register_combat_types(TypeRegistry& registry) {
    registry.add<Bullet>();
    registry.add<AreaOfEffect>();
    registry.add<DestroyByBoundary>();
    registry.add<DestroyByTime>();
    registry.add<EnemyWeapon>();
    registry.add<Laser>();
    registry.add<TargetingEnemy>();
    registry.add<WanderEnemy>();
    registry.add<Asteroid>();
}

}  // namespace astral
