#pragma once

#include "player/player_weapon.h"

namespace astral {

/// The player's second weapon: one shot whose template changes with the level, always flat in the play plane,
/// with a shorter cooldown from level 2 on.
class SphereWeapon : public PlayerWeapon {
    ASTRAL_COMPONENT(SphereWeapon, PlayerWeapon)
public:
    float cooldownReducted = 0;
    Ref<GameObject> sphereArea;
    Ref<GameObject> sphereAreaEnhanced;
    Ref<GameObject> sphereAreaUltimate;

protected:
    Routine doFire(float fireOffsetAngle) override;
};

}  // namespace astral
