#pragma once

#include "combat/weapon.h"

namespace astral {

/// The weapon of enemy ships and bosses: each firing is a timed pattern of shots, each shot a single bullet or a
/// fan of bullets spread over an angle (up to a full circle), with optional pauses between bullets and shots.
/// Bullets are created on the play plane (height 0).
class EnemyWeapon : public Weapon {
    ASTRAL_COMPONENT(EnemyWeapon, Weapon)
public:
    float shotInterval = 0;
    int shotPerFire = 0;
    float bulletInterval = 0;
    int bulletPerShot = 0;
    /// Width of the fan in degrees; exactly 360 is a full circle, and more is cut to 360 at the first fan.
    float shotAngleRange = 0;

protected:
    Routine doFire(float fireOffsetAngle) override;

private:
    Vec3 spawnPoint() const;
};

}  // namespace astral
