#pragma once

#include "combat/damageable.h"
#include "engine/math/vec.h"

namespace astral {

class GameServices;

/// A tumbling rock that drifts along the screen, damages the player's ship on contact and breaks, giving
/// score. It is a target for both sides.
class Asteroid : public Damageable {
    ASTRAL_COMPONENT(Asteroid, Damageable)
public:
    /// Range of the speed along Z, used as drawn (negative moves down the screen).
    Limit verticalSpeed;
    /// Scale of the random spin.
    float rotateFactor = 0;
    int score = 0;
    /// Damage to the player's ship on contact.
    int damage = 0;

    /// Score and popup, then the explosion, loot and removal; once only.
    void destroy() override;

protected:
    void start() override;
    void on_trigger_enter(Collider& other) override;

private:
    Ref<GameServices> _gameManager;
};

}  // namespace astral
