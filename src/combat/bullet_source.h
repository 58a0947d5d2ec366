#pragma once

#include "engine/core/type_info.h"

namespace astral {

/// The side that fired something; that side is never damaged by it.
enum class BulletSource { player = 0, enemy = 1 };
ASTRAL_ENUM_NAMES(BulletSource, {"player", 0}, {"enemy", 1});

class GameObject;

/// The side rule: "Boundary", "Bullet" and "Powerup" objects are never hit; "Player" objects are not hit by the
/// player's side and "Enemy" objects not by the enemy's side; everything else is a target.
bool is_target(const GameObject& object, BulletSource source);

}  // namespace astral
