#pragma once

#include "combat/enemy.h"

namespace astral {

/// An enemy that flies forward and zig-zags toward the centre line, optionally stopping its descent at a set
/// depth, firing all its weapons all the time.
class WanderEnemy : public Enemy {
    ASTRAL_COMPONENT(WanderEnemy, Enemy)
public:
    /// Speed along the ship's own forward direction from creation on.
    float forwardSpeed = 0;
    /// Sideways speed in each sideways phase.
    float wanderSpeed = 0;
    /// Above 0: the depth at or below which a straight phase stops the descent for good.
    float minZ = 0;
    Limit durationStart;
    Limit durationHorizontal;
    Limit durationStraight;

protected:
    void start() override;

private:
    Routine wander();
    void turnTowardCentre(Rigidbody& body) const;
    void flyStraight(Rigidbody& body) const;
    float drawSeconds(Limit range) const;

    Ref<Rigidbody> _rigidbody;
};

}  // namespace astral
