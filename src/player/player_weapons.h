#pragma once

#include "engine/core/ref.h"
#include "engine/core/type_info.h"

namespace astral {

class BoltWeapon;
class SphereWeapon;
class LaserWeapon;

/// The ship's three weapon components, parts of the ship's template.
struct PlayerWeapons {
    ASTRAL_RECORD(PlayerWeapons)
    Ref<BoltWeapon> Bolt;
    Ref<SphereWeapon> Sphere;
    Ref<LaserWeapon> Laser;
};

}  // namespace astral
