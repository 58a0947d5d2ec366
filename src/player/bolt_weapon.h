#pragma once

#include "player/player_weapon.h"

namespace astral {

/// The player's first weapon: a fan of straight shots that widens with the level, from one shot at level 1 to
/// seven stronger ones at level 5.
class BoltWeapon : public PlayerWeapon {
    ASTRAL_COMPONENT(BoltWeapon, PlayerWeapon)
public:
    Ref<GameObject> bulletEnhanced;
    int sideShotAngle_1 = 0;
    int sideShotAngle_2 = 0;

protected:
    Routine doFire(float fireOffsetAngle) override;
};

}  // namespace astral
