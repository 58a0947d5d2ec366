#pragma once

#include "combat/enemy.h"

namespace astral {

/// An enemy that waits, then flies down the screen, turns to face the player's ship (while it is on the play
/// plane) and fires all its weapons at a steady rate.
class TargetingEnemy : public Enemy {
    ASTRAL_COMPONENT(TargetingEnemy, Enemy)
public:
    /// Above 0: the speed down the screen from creation on.
    float initialSpeed = 0;
    /// The speed down the screen once the start delay is over.
    float verticalSpeed = 0;
    /// From the end of the start delay to each weapon's first shot.
    float firingDelay = 0;
    Limit durationStart;
    bool enabledTargetingOnce = false;

protected:
    void start() override;

private:
    Routine targeting();
    void facePlayer(Vec3 playerPosition);
};

}  // namespace astral
