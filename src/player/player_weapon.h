#pragma once
// The base of the player's three weapons: experience and five levels, the level-up sound and halo, the weapon's
// display colour, and the two side muzzle points the bolt weapon fires from.

#include <array>

#include "combat/weapon.h"
#include "engine/math/vec.h"

namespace astral {

class PlayerWeapon : public Weapon {
    ASTRAL_COMPONENT(PlayerWeapon, Weapon)
public:
    Vec3 sideFireOffset{};
    Color color = Color::white();
    /// Experience toward the next level; held at 1000 at the top level.
    int experience = 0;
    /// Current level, 1 to 5.
    int level = 1;
    const AudioClip* Clip_Upgrade = nullptr;
    Ref<GameObject> HaloUpgrade;

    /// Adds experience; gains at most one level per call and reports whether it did.
    virtual bool addExperience(int exp);
    /// Experience needed to reach `lv` from the level below; 0 outside 2 to 5.
    int getExpForLevel(int lv) const;
    int getExpForNextLevel() const { return getExpForLevel(level + 1); }
    bool isMaxLevel() const { return level == _MAX_LEVEL; }

protected:
    PlayerWeapon() = default;
    /// Every game starts at level 1 with no experience, before any set-up runs.
    void awake() override;
    /// Computes the right and left muzzle points from the weapon's current position.
    void updateSideFirePosition();

    Vec3 _posRightFire{};
    Vec3 _posLeftFire{};
    const std::array<int, 4> _EXP_FOR_LEVEL{100, 300, 500, 1000};

private:
    static constexpr int _MAX_LEVEL = 5;
};

}  // namespace astral
