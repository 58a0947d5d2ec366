#pragma once
// The base of every enemy ship, bosses included. It keeps the ship on the play plane inside its allowed area,
// rolls it, hurts the player's ship on contact and, when destroyed, gives score, shows it as a floating text
// and fires a last weapon.

#include <optional>
#include <vector>

#include "combat/damageable.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vec.h"

namespace astral {

class GameServices;
class Weapon;
class Rigidbody;

class Enemy : public Damageable {
    ASTRAL_COMPONENT(Enemy, Damageable)
public:
    int score = 0;
    /// Roll in degrees per unit of sideways speed, used while rotateSpeed is 0.
    float tiltFactor = 0;
    /// Continuous roll in degrees per second; 0 makes the roll follow the sideways speed.
    float rotateSpeed = 0;
    Limit boundaryX;
    /// Enforced only while boundaryZ.max is above 0.
    Limit boundaryZ;
    std::vector<Ref<Weapon>> weapons;
    Ref<Weapon> weaponOnDestroy;

    /// Score, popup and the last weapon, then the explosion, loot and removal.
    void destroy() override;

protected:
    Enemy() = default;
    void start() override;
    void fixed_update() override;
    void on_trigger_enter(Collider& other) override;

    /// Fires `weapon` with offset 0 at its own steady rate for as long as it exists: the first shot after
    /// `firstDelay` seconds, or at once without one.
    Routine keepFiring(Ref<Weapon> weapon, std::optional<float> firstDelay);

    Ref<GameServices> _gameManager;

private:
    void keepInBoundary(Rigidbody& body) const;
    void roll(Rigidbody& body) const;
};

}  // namespace astral
