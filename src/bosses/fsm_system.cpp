/*
 * Runs a state machine whose states carry their own transition tables. PerformTransition asks the
 * current state for a target identifier, looks that identifier up in the list of states and
 * switches between the leaving and entering hooks. States are shared pointers held by both the
 * list and current_, so the current one outlives its removal from the list. Bad arguments are
 * logged and the call returns without a change, so callers get no failure result.
 */
#include "bosses/fsm_system.h"

#include <string>

#include "engine/core/log.h"

namespace astral {

const char* to_string(FSMSystem::Transition trans) {
    using T = FSMSystem::Transition;
    switch (trans) {
        case T::NullTransition: return "NullTransition";
        case T::LowHealth: return "LowHealth";
        case T::MediumHealth: return "MediumHealth";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

const char* to_string(FSMSystem::StateID id) {
    using S = FSMSystem::StateID;
    switch (id) {
        case S::NullStateID: return "NullStateID";
        case S::Battleship_HighHealthState: return "Battleship_HighHealthState";
        case S::Battleship_MediumHealthState: return "Battleship_MediumHealthState";
        case S::Battleship_LowHealthState: return "Battleship_LowHealthState";
        case S::Mothership_HighHealthState: return "Mothership_HighHealthState";
        case S::Mothership_MediumHealthState: return "Mothership_MediumHealthState";
        case S::Mothership_LowHealthState: return "Mothership_LowHealthState";
        case S::Flagship_HighHealthState: return "Flagship_HighHealthState";
        case S::Flagship_MediumHealthState: return "Flagship_MediumHealthState";
        case S::Flagship_LowHealthState: return "Flagship_LowHealthState";
    }
    return "?";
}

void FSMSystem::State::AddTransition(Transition trans, StateID id) {
    if (trans == Transition::NullTransition) {
        log_.error("FSMState ERROR: NullTransition is not allowed.");
        return;
    }
    if (id == StateID::NullStateID) {
        log_.error("FSMState ERROR: NullStateID is not allowed.");
        return;
    }
    // The first mapping wins: to point a transition at another state, delete it first and then add
    // it again.
    if (Map.count(trans) != 0) {
        log_.error(std::string("FSMState ERROR: State ") + to_string(id_) + " already has transition " +
                   to_string(trans) + ".");
        return;
    }
    Map[trans] = id;
}

void FSMSystem::State::DeleteTransition(Transition trans) {
    if (trans == Transition::NullTransition) {
        log_.error("FSMState ERROR: NullTransition is not allowed.");
        return;
    }
    // The erase count is 1 when the transition was mapped and 0 when it was not, which spares a
    // separate lookup.
    if (Map.erase(trans) != 0) return;
    log_.error(std::string("FSMState ERROR: Transition ") + to_string(trans) + " passed to " + to_string(id_) +
               " was not on the state's transition list.");
}

FSMSystem::StateID FSMSystem::State::GetOutputState(Transition trans) const {
    auto it = Map.find(trans);
    if (it != Map.end()) return it->second;
    log_.error(std::string("FSMState ERROR: State ") + to_string(id_) + " doesn't contain Transition " +
               to_string(trans) + ".");
    // NullStateID can serve as "no target" because AddTransition refuses to store it.
    return StateID::NullStateID;
}

void FSMSystem::AddState(std::shared_ptr<State> s) {
    if (!s) {
        log_.error("FSM ERROR: Null reference is not allowed.");
        return;
    }
    if (s->ID() == StateID::NullStateID) {
        log_.error("FSM ERROR: NullStateID is not allowed.");
        return;
    }
    // Also true once every state has been deleted: the next one added then replaces the current
    // state, with no hook called.
    if (States.empty()) {
        // The list takes its copy first, because the move on the next line empties `s`.
        States.push_back(s);
        current_ = std::move(s);
        return;
    }
    // Keeps identifiers unique in the list, which is why DeleteState and PerformTransition can
    // stop at the first match.
    for (const auto& state : States) {
        if (state->ID() == s->ID()) {
            log_.error(std::string("FSM ERROR: Impossible to add state ") + to_string(s->ID()) +
                       " because it has already been added.");
            return;
        }
    }
    States.push_back(std::move(s));
}

void FSMSystem::DeleteState(StateID id) {
    if (id == StateID::NullStateID) {
        log_.error("FSM ERROR: NullStateID is not allowed.");
        return;
    }
    for (auto it = States.begin(); it != States.end(); ++it) {
        if ((*it)->ID() == id) {
            // Erasing invalidates the iterator, so the loop must end here.
            States.erase(it);
            return;
        }
    }
    log_.error(std::string("FSM ERROR: Impossible to delete state ") + to_string(id) +
               ". It was not on the list of states.");
}

void FSMSystem::PerformTransition(Transition trans) {
    if (trans == Transition::NullTransition) {
        log_.error("FSM ERROR: NullTransition is not allowed.");
        return;
    }
    if (!current_) return;  // a machine without states has nowhere to go
    StateID target = current_->GetOutputState(trans);
    if (target == StateID::NullStateID) {
        log_.error(std::string("FSM ERROR: State ") + to_string(current_->ID()) +
                   " does not have a target state for transition " + to_string(trans) + ".");
        return;
    }
    for (const auto& state : States) {
        if (state->ID() != target) continue;
        // The leaving hook still sees the old state as current, the entering hook the new one. The
        // leaving hook must not add or delete states, since `state` refers into the list being
        // walked.
        current_->DoOnLeaving();
        // If the old state was deleted from the list earlier, this drops the machine's last
        // reference to it.
        current_ = state;
        current_->DoOnEntering();
        return;
    }
}

}  // namespace astral
