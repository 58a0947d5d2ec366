#pragma once
// The mothership: it patrols a band of depths (dive, rest at the bottom, climb, drift sideways at the top,
// dive again), releases droids that it throws toward the centre of the field, and fires its two weapons. The
// dive gets faster in the medium phase and becomes an accelerating plunge in the low phase, where the weapons
// aim. The droids still alive when it dies die with it.

#include <vector>

#include "bosses/boss.h"
#include "bosses/boss_state.h"
#include "engine/math/vec.h"

namespace astral {

class Rigidbody;

class MothershipBoss : public Boss {
    ASTRAL_COMPONENT(MothershipBoss, Boss)
public:
    static constexpr const char* STATE_OWNER = "Mothership";

    /// The band of depths: dives end at or below min, climbs at or above max.
    Limit posZ;
    float HorizontalSpeed = 0;
    float VerticalSpeed = 0;
    float VerticalAcc = 0;
    /// Droid templates, each with a Damageable and a physics body.
    std::vector<Ref<GameObject>> Droids;

    /// One step of the patrol; `stateLevel` 0, 1 or 2 picks the dive of the high, medium or low phase.
    void move(int stateLevel);
    /// Creates one droid at the boss and throws it toward and across the centre line, down the screen.
    void releaseDroid();
    /// Droids first, then the boss's death.
    void destroy() override;

    /// The droids released so far, in order; destroyed ones read empty.
    const std::vector<Ref<GameObject>>& releasedDroids() const { return ReleasedDroids; }

protected:
    void InitializeFSM() override;

private:
    void startDive(Rigidbody& body, int stateLevel);
    void DestroyAllDroids();

    bool IsAccelerating = false;
    float NextMoveTime = 0;
    std::vector<Ref<GameObject>> ReleasedDroids;
};

/// Dives at VerticalSpeed; every 5 seconds one droid and both weapons straight.
class Mothership_HighHealthState : public BossState<MothershipBoss> {
public:
    explicit Mothership_HighHealthState(Log& log);
    void Reason(GameObject* player, GameObject& npc) override;
    void Act(GameObject* player, GameObject& npc) override;
};

/// Dives three times as fast; every 5 seconds two droids and both weapons straight.
class Mothership_MediumHealthState : public BossState<MothershipBoss> {
public:
    explicit Mothership_MediumHealthState(Log& log);
    void Reason(GameObject* player, GameObject& npc) override;
    void Act(GameObject* player, GameObject& npc) override;
};

/// Plunges with acceleration; every 6 seconds two droids and both weapons aimed, and aimed again 3 s later.
class Mothership_LowHealthState : public BossState<MothershipBoss> {
public:
    explicit Mothership_LowHealthState(Log& log);
    void Reason(GameObject* player, GameObject& npc) override;
    void Act(GameObject* player, GameObject& npc) override;
};

}  // namespace astral
