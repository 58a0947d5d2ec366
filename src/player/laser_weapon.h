#pragma once

#include "player/player_weapon.h"

namespace astral {

/// The player's third weapon. It selects, gains experience and levels like the others; its beam is not built
/// yet, so a shot creates nothing.
class LaserWeapon : public PlayerWeapon {
    ASTRAL_COMPONENT(LaserWeapon, PlayerWeapon)

protected:
    Routine doFire(float fireOffsetAngle) override;
};

}  // namespace astral
