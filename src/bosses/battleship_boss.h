#pragma once
// The battleship: it advances to a set depth, sways across the centre line while it fires, and fires ever
// denser volleys as its health falls through three phases.

#include "bosses/boss.h"
#include "bosses/boss_state.h"

namespace astral {

class BattleshipBoss : public Boss {
    ASTRAL_COMPONENT(BattleshipBoss, Boss)
public:
    static constexpr const char* STATE_OWNER = "Battleship";

    float ZMin = 0;
    float verticalSpeed = 0;
    float horizontalSpeed = 0;
    /// Kept in the template; nothing reads it.
    float horiBoostSpeed = 0;

    float NextMoveTime = 0;

protected:
    void InitializeFSM() override;
};

/// Advances to ZMin, sways, and fires a volley every 3.5 seconds from the first physics step on.
class Battleship_HighHealthState : public BossState<BattleshipBoss> {
public:
    explicit Battleship_HighHealthState(Log& log);
    void Reason(GameObject* player, GameObject& npc) override;
    void Act(GameObject* player, GameObject& npc) override;
    /// Stops the sway and gives the medium phase's first volley a 3-second pause.
    void DoOnLeaving() override;

private:
    /// Moves the boss down the screen until it reaches ZMin.
    void advance(BattleshipBoss& boss) const;
    /// Heads for the centre line from side `x`, deciding anew at random intervals.
    void sway(BattleshipBoss& boss, float x) const;

    Ref<BattleshipBoss> Battleship;
};

/// Keeps its velocity and fires a denser volley every 2.5 seconds.
class Battleship_MediumHealthState : public BossState<BattleshipBoss> {
public:
    explicit Battleship_MediumHealthState(Log& log);
    void Reason(GameObject* player, GameObject& npc) override;
    void Act(GameObject* player, GameObject& npc) override;
};

/// Keeps its velocity and fires the densest volley every 3.5 seconds until it dies.
class Battleship_LowHealthState : public BossState<BattleshipBoss> {
public:
    explicit Battleship_LowHealthState(Log& log);
    void Reason(GameObject* player, GameObject& npc) override;
    void Act(GameObject* player, GameObject& npc) override;
};

}  // namespace astral
