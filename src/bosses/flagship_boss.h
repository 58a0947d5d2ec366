#pragma once
// The flagship: it cruises between way points, resting a random time at each, and fires volleys of laser
// beams and bullets; from the medium phase on it fires all its lasers and a longer salvo, and in the low
// phase it also keeps turning toward the player's ship. It holds still while its lasers fire.

#include <vector>

#include "bosses/boss.h"
#include "bosses/boss_state.h"
#include "engine/math/vec.h"

namespace astral {

class FlagshipBoss : public Boss {
    ASTRAL_COMPONENT(FlagshipBoss, Boss)
public:
    static constexpr const char* STATE_OWNER = "Flagship";

    float StartDelay = 0;
    float MovementSpeed = 0;
    /// Radians per second.
    float RotationSpeed = 0;
    Limit DelayAfterPoint;
    std::vector<Vec3> WayPoints;
    /// Laser weapons; 0, 1 and 10 are the front lasers.
    std::vector<Ref<Weapon>> Lasers;

    /// One step toward the next way point, unless the boss rests; picks another point on arrival.
    void UpdatePosition();
    /// Fires lasers 0, 1 and 10 and holds the boss still while they fire.
    void FireFrontLasers();
    /// Fires every laser and holds the boss still while they fire.
    void FireAllLasers();
    /// One step of turning toward `target`, or toward the centre of the field when it is off the play plane.
    void UpdateRotation(const GameObject& target);

    Vec3 nextPoint() const { return NextPoint; }

protected:
    void start() override;
    void InitializeFSM() override;

private:
    void holdWhileLasersFire();
    void fireLaser(size_t index);
    void pickNextPoint();

    float NextMoveTime = 0;
    Vec3 NextPoint;
};

/// Travels, and every 10 seconds fires the front lasers and a salvo.
class Flagship_HighHealthState : public BossState<FlagshipBoss> {
public:
    explicit Flagship_HighHealthState(Log& log);
    void Reason(GameObject* player, GameObject& npc) override;
    void Act(GameObject* player, GameObject& npc) override;
};

/// Travels, and every 10 seconds fires all lasers and a longer salvo.
class Flagship_MediumHealthState : public BossState<FlagshipBoss> {
public:
    explicit Flagship_MediumHealthState(Log& log);
    void Reason(GameObject* player, GameObject& npc) override;
    void Act(GameObject* player, GameObject& npc) override;
};

/// As the medium phase, and turns toward the player's ship; lasts until the boss dies.
class Flagship_LowHealthState : public BossState<FlagshipBoss> {
public:
    explicit Flagship_LowHealthState(Log& log);
    void Reason(GameObject* player, GameObject& npc) override;
    void Act(GameObject* player, GameObject& npc) override;
};

}  // namespace astral
