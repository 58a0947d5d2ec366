#pragma once
// The shared part of the bosses' phase states: each state works only on the boss type it was written for and
// warns at every call on any other object, and the first two phases move on when health falls below a
// fraction.

#include <string>

#include "bosses/fsm_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace astral {

/// Health fractions below which a boss leaves its high and its medium phase.
inline constexpr float MEDIUM_HEALTH_RATE = 0.6f;
inline constexpr float LOW_HEALTH_RATE = 0.25f;

/// A phase state of boss type B; B names itself for the warning in `B::STATE_OWNER`.
template <class B>
class BossState : public FSMSystem::State {
protected:
    BossState(Log& log, FSMSystem::StateID id) : State(log, id) {}

    /// The boss that carries the machine, or nullptr (with a warning) when `npc` has no B.
    B* bossOf(GameObject& npc) const {
        B* boss = npc.get_component<B>();
        if (!boss) log_.warning(std::string("This state can only handle ") + B::STATE_OWNER + ".");
        return boss;
    }

    /// Asks the boss for `trans` once its health fraction is below `rate`.
    static void moveOnBelow(B& boss, float rate, FSMSystem::Transition trans) {
        if (boss.healthFraction() < rate) boss.SetTransition(trans);
    }
};

}  // namespace astral
