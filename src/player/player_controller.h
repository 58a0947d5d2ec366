#pragma once
// The player's ship: steering by touch or by the axes, firing and switching the three weapons, the health and
// lives the bars show, experience turned into weapon levels or health, and the death with its experience
// penalty, the respawn and the blinking immune period.

#include <optional>

#include "combat/damageable.h"
#include "engine/math/vec.h"
#include "player/player_weapons.h"

namespace astral {

class GameServices;
class HealthBar;
class WeaponBar;
class PlayerWeapon;

class PlayerController : public Damageable {
    ASTRAL_COMPONENT(PlayerController, Damageable)
public:
    int initialLife = 0;
    float moveSpeed = 0;
    float tiltFactor = 0;
    float rateExpToHp = 0;
    float WeaponGlobalCooldown = 0;
    PlayerWeapons weapons;
    Ref<GameObject> objEngine;
    float respawnDelay = 0;
    float immuneDuration = 0;
    float immuneBlinkInterval = 0;
    float proportionExpDrop = 0;
    float extendRangeExpDrop = 0;
    Limit boundaryX;
    Limit boundaryZ;
    const AudioClip* Clip_Weapon_Switch = nullptr;

    /// Ignored while immune; otherwise the ordinary damage, then the health bar.
    void applyDamage(int damage) override;
    /// Heals up to maxHealth; 0 or less is ignored.
    void applyHealing(int healing) override;
    /// Experience for the current weapon, or health once it is at its top level.
    void addWeaponExp(int exp);
    /// Raises maxHealth by `armor` and heals as much.
    void addArmor(int armor);
    void addLife(int life);
    /// Starts the respawn sequence.
    void DoRespawn();
    /// The death: the ship is hidden and parked, then respawns or ends the game.
    void destroy() override;

    bool isImmune() const { return _isImmune; }
    int remainingLife() const { return _remainingLife; }
    PlayerWeapon* currentWeapon() const;

protected:
    void start() override;
    void update() override;

private:
    void findBars();
    void move();
    Vec3 touchSteering();
    /// In touch mode, keys and a game pad steer as well: whichever the player used last.
    Vec3 mobileSteering();
    void handleWeaponSelect();
    /// The weapon after (or before) the current one, in the order bolt, sphere, laser, round again.
    PlayerWeapon* cycledWeapon(int step) const;
    /// Switches to `weapon` as the weapon buttons do (a switch away from the laser ends its beam).
    void selectWeapon(PlayerWeapon* weapon);
    void loadWeapon(PlayerWeapon* weapon);
    void endLaserFire();
    Routine respawn();
    void die();
    void dropWeaponExperience(PlayerWeapon& weapon);
    Routine immuneOnRespawn(float duration, float interval);
    void setVisible(bool isOn);
    void setColliderEnabled(bool enabled);
    void refreshHealthBar();
    bool isMobile() const;

    Ref<GameServices> GameMgr;
    Ref<HealthBar> healthCircle;
    Ref<WeaponBar> weaponCircle;
    Ref<PlayerWeapon> _currentWeapon;
    Vec3 ControlOffset{};
    std::optional<int> _offsetTouchId;  ///< the touch whose start gave ControlOffset
    Vec3 _lastAxes;                     ///< the axes' steering in the last frame
    bool _axesSteer = false;            ///< the axes moved since the last touch began
    int _remainingLife = 0;
    bool _isImmune = false;
};

}  // namespace astral
