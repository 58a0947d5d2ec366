#pragma once
// The player's third weapon. A shot creates a beam of the weapon's level as a child of the weapon (so it
// follows the ship), or reuses the beam that still burns; each shot schedules the beam's removal after
// FireDuration and, optionally, a camera shake while it burns. Release of the fire button, a switch to
// another weapon and a level gain remove the beam at once (endFire).

#include "player/player_weapon.h"

namespace astral {

class LaserWeapon : public PlayerWeapon {
    ASTRAL_COMPONENT(LaserWeapon, PlayerWeapon)
public:
    Ref<GameObject> BulletLv2;
    Ref<GameObject> BulletLv3;
    Ref<GameObject> BulletLv4;
    Ref<GameObject> BulletLv5;
    /// Shake the camera while the beam burns.
    bool EnabledShaking = false;

    /// Removes whatever beam exists now, also one created by a later shot than the caller's.
    void endFire() override;
    /// A level gain removes the beam, so that the next shot creates the new level's.
    bool addExperience(int exp) override;

protected:
    Routine doFire(float fireOffsetAngle) override;

private:
    /// The beam template of the current level, or nullptr (with a warning) for a level outside 1 to 5.
    const Ref<GameObject>* beamTemplate();
    bool hasBeam() const;

    Ref<GameObject> LaserInstance;
};

}  // namespace astral
