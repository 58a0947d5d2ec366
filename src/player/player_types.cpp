/*
 * Registers the player's concrete components, meaning the ship's controller, its three weapons,
 * the two bars and the four crystals. The bases PlayerWeapon and Powerup, whose constructors are
 * protected, are left out.
 */
#include "engine/core/type_info.h"
#include "player/bar.h"
#include "player/bolt_weapon.h"
#include "player/laser_weapon.h"
#include "player/player_controller.h"
#include "player/powerup.h"
#include "player/sphere_weapon.h"

namespace astral {

void register_player_types(TypeRegistry& registry) {
    registry.add<PlayerController>();
    registry.add<BoltWeapon>();
    registry.add<SphereWeapon>();
    registry.add<LaserWeapon>();
    registry.add<HealthBar>();
    registry.add<WeaponBar>();
    registry.add<ArmorCrystal>();
    registry.add<ExpCrystal>();
    registry.add<HealCrystal>();
    registry.add<LifeCrystal>();
}

}  // namespace astral
