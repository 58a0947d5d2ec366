#include "player/laser_weapon.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(LaserWeapon);

Routine LaserWeapon::doFire(float) { co_return; }

}  // namespace astral
