#pragma once
// A small finite-state machine: a list of states and the current one. Each state maps transitions to the
// identifiers of target states and offers entering/leaving hooks and the per-step Reason and Act. Faults are
// error lines in the log and leave the machine unchanged.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace astral {

class GameObject;
class Log;

class FSMSystem {
public:
    enum class Transition : int32_t { NullTransition = 0, LowHealth = 1, MediumHealth = 2 };

    enum class StateID : int32_t {
        NullStateID = 0,
        Battleship_HighHealthState = 1,
        Battleship_MediumHealthState = 2,
        Battleship_LowHealthState = 3,
        Mothership_HighHealthState = 4,
        Mothership_MediumHealthState = 5,
        Mothership_LowHealthState = 6,
        Flagship_HighHealthState = 7,
        Flagship_MediumHealthState = 8,
        Flagship_LowHealthState = 9,
    };

    class State {
    public:
        virtual ~State() = default;

        StateID ID() const { return id_; }
        void AddTransition(Transition trans, StateID id);
        void DeleteTransition(Transition trans);
        /// Target of `trans`, or NullStateID (with an error line) when this state does not handle it.
        StateID GetOutputState(Transition trans) const;

        virtual void DoOnEntering() {}
        virtual void DoOnLeaving() {}
        /// Decides whether a transition is due. `player` may be null; `npc` carries the machine.
        virtual void Reason(GameObject* player, GameObject& npc) = 0;
        /// The state's behaviour for one step.
        virtual void Act(GameObject* player, GameObject& npc) = 0;

    protected:
        State(Log& log, StateID id) : log_(log), id_(id) {}
        Log& log_;

    private:
        StateID id_;
        std::map<Transition, StateID> Map;
    };

    explicit FSMSystem(Log& log) : log_(log) {}

    /// The state whose Reason and Act the owner runs; null until the first state is added.
    State* CurrentState() const { return current_.get(); }
    /// Adds a state; the first one added becomes current (without its entering hook).
    void AddState(std::shared_ptr<State> s);
    /// Removes the state with that identifier from the list; the current state stays current even if removed.
    void DeleteState(StateID id);
    /// Moves to the state that the current state maps `trans` to: leaving hook, switch, entering hook.
    void PerformTransition(Transition trans);

private:
    Log& log_;
    std::vector<std::shared_ptr<State>> States;
    std::shared_ptr<State> current_;
};

const char* to_string(FSMSystem::Transition trans);
const char* to_string(FSMSystem::StateID id);

}  // namespace astral
