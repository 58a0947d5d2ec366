/*
 * Checks the boss state machine through two records: the error lines it logs and a journal written
 * by the states' own hooks. A Machine bundles a log, a journal and an FSMSystem, and the states it
 * creates refer back to those members, so it has to stay in place while they are in use. The
 * misuse cases run from a table, one new Machine per row, and compare the whole log. The other
 * tests use FsmTest, which inherits the same bundle, and compare the journal to prove the order of
 * leaving, switching and entering.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bosses/fsm_system.h"
#include "engine/core/log.h"

namespace astral {
namespace {

using T = FSMSystem::Transition;
using S = FSMSystem::StateID;

/// A state that writes its hooks into a journal, with the machine's current state at that moment.
class JournalState : public FSMSystem::State {
public:
    // The log, journal and machine pointer all belong to the Machine that creates the state. The
    // journal and pointer are kept by reference, so no hook may run after that Machine is gone.
    JournalState(Log& log, S id, std::vector<std::string>& journal, const FSMSystem*& machine)
        : State(log, id), journal_(journal), machine_(machine) {}
    void DoOnEntering() override { note("enter"); }
    void DoOnLeaving() override { note("leave"); }
    void Reason(GameObject*, GameObject&) override {}
    void Act(GameObject*, GameObject&) override {}

private:
    // Reads CurrentState() while the hook runs, so the entry shows on which side of the switch the
    // hook was called. The result is dereferenced, so a current state must exist.
    void note(const char* hook) {
        journal_.push_back(std::string(hook) + " " + to_string(ID()) + " current " +
                           to_string(machine_->CurrentState()->ID()));
    }
    std::vector<std::string>& journal_;
    const FSMSystem*& machine_;
};

/// A machine with its log and the journal of its states' hooks.
struct Machine {
    // Declared before fsm because members are built in this order and destroyed in reverse: the
    // machine takes the log in its constructor, and both log and journal outlast it.
    Log log;
    std::vector<std::string> journal;
    FSMSystem fsm{log};
    const FSMSystem* machine_ptr = &fsm;

    Machine() { log.set_stream(nullptr); }
    std::shared_ptr<JournalState> state(S id) { return std::make_shared<JournalState>(log, id, journal, machine_ptr); }
    // Returns the texts in logged order. A line of any other level also fails the test, through an
    // expectation that lets the run go on.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const LogLine& l : log.lines()) {
            EXPECT_EQ(l.level, LogLevel::error);
            out.push_back(l.text);
        }
        return out;
    }
};

// Protected inheritance lets the TEST_F bodies, which are derived classes, use fsm, journal and
// state() directly.
class FsmTest : public ::testing::Test, protected Machine {};

TEST(Fsm, ErrorMessages) {
    using FsmTest = Machine;
    // Here act misuses the machine and lines is the complete log expected afterwards, in order; an
    // empty list asserts silence.
    struct Case {
        const char* name;
        std::function<void(FsmTest&)> act;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"null transition added", [](FsmTest& t) { t.state(S::Battleship_HighHealthState)->AddTransition(T::NullTransition, S::Battleship_LowHealthState); },
         {"FSMState ERROR: NullTransition is not allowed."}},
        {"null target added", [](FsmTest& t) { t.state(S::Battleship_HighHealthState)->AddTransition(T::LowHealth, S::NullStateID); },
         {"FSMState ERROR: NullStateID is not allowed."}},
        {"transition added twice",
         [](FsmTest& t) {
             auto s = t.state(S::Battleship_HighHealthState);
             s->AddTransition(T::MediumHealth, S::Battleship_MediumHealthState);
             // The second call names another target for the same transition. It is refused and the
             // first mapping survives, which the lookup below confirms.
             s->AddTransition(T::MediumHealth, S::Battleship_LowHealthState);
             EXPECT_EQ(s->GetOutputState(T::MediumHealth), S::Battleship_MediumHealthState);
         },
         {"FSMState ERROR: State Battleship_HighHealthState already has transition MediumHealth."}},
        {"null transition deleted", [](FsmTest& t) { t.state(S::Flagship_LowHealthState)->DeleteTransition(T::NullTransition); },
         {"FSMState ERROR: NullTransition is not allowed."}},
        {"unknown transition deleted", [](FsmTest& t) { t.state(S::Flagship_LowHealthState)->DeleteTransition(T::LowHealth); },
         {"FSMState ERROR: Transition LowHealth passed to Flagship_LowHealthState was not on the state's transition list."}},
        {"unknown output", [](FsmTest& t) { EXPECT_EQ(t.state(S::Mothership_HighHealthState)->GetOutputState(T::NullTransition), S::NullStateID); },
         {"FSMState ERROR: State Mothership_HighHealthState doesn't contain Transition NullTransition."}},
        {"null state added", [](FsmTest& t) { t.fsm.AddState(nullptr); }, {"FSM ERROR: Null reference is not allowed."}},
        {"state without id added", [](FsmTest& t) { t.fsm.AddState(t.state(S::NullStateID)); }, {"FSM ERROR: NullStateID is not allowed."}},
        {"state added twice",
         [](FsmTest& t) {
             t.fsm.AddState(t.state(S::Battleship_HighHealthState));
             // This is a second object with the same ID, so duplicates are recognised by ID and
             // not by pointer.
             t.fsm.AddState(t.state(S::Battleship_HighHealthState));
         },
         {"FSM ERROR: Impossible to add state Battleship_HighHealthState because it has already been added."}},
        {"null state deleted", [](FsmTest& t) { t.fsm.DeleteState(S::NullStateID); }, {"FSM ERROR: NullStateID is not allowed."}},
        {"unknown state deleted", [](FsmTest& t) { t.fsm.DeleteState(S::Flagship_MediumHealthState); },
         {"FSM ERROR: Impossible to delete state Flagship_MediumHealthState. It was not on the list of states."}},
        {"null transition performed", [](FsmTest& t) { t.fsm.PerformTransition(T::NullTransition); },
         {"FSM ERROR: NullTransition is not allowed."}},
        {"unmapped transition performed: two lines",
         [](FsmTest& t) {
             // The only state added is already the current one, so the lookup reaches it. The
             // state logs its missing transition first, then the machine adds its own line.
             t.fsm.AddState(t.state(S::Flagship_LowHealthState));
             t.fsm.PerformTransition(T::LowHealth);
             EXPECT_EQ(t.fsm.CurrentState()->ID(), S::Flagship_LowHealthState);
         },
         {"FSMState ERROR: State Flagship_LowHealthState doesn't contain Transition LowHealth.",
          "FSM ERROR: State Flagship_LowHealthState does not have a target state for transition LowHealth."}},
        {"target that no state has: silent",
         [](FsmTest& t) {
             auto s = t.state(S::Battleship_HighHealthState);
             // The state maps the transition, but no state with the target ID was added. The
             // machine keeps its current state, runs neither hook and logs nothing.
             s->AddTransition(T::MediumHealth, S::Battleship_MediumHealthState);
             t.fsm.AddState(s);
             t.fsm.PerformTransition(T::MediumHealth);
             EXPECT_EQ(t.fsm.CurrentState(), s.get());
             EXPECT_TRUE(t.journal.empty());
         },
         {}},
    };
    for (const Case& c : cases) {
        // Log lines and states accumulate in a Machine, so sharing one would carry the lines of
        // earlier rows into the comparison.
        Machine fresh;
        c.act(fresh);
        EXPECT_EQ(fresh.errors(), c.lines) << c.name;
    }
}

TEST_F(FsmTest, FirstStateIsCurrentAndTransitionsRunLeaveThenEnter) {
    auto high = state(S::Battleship_HighHealthState);
    auto medium = state(S::Battleship_MediumHealthState);
    auto low = state(S::Battleship_LowHealthState);
    high->AddTransition(T::MediumHealth, S::Battleship_MediumHealthState);
    medium->AddTransition(T::LowHealth, S::Battleship_LowHealthState);
    // The order matters: the first state added becomes the current one, and both transitions below
    // start from there.
    fsm.AddState(high);
    fsm.AddState(medium);
    fsm.AddState(low);
    EXPECT_EQ(fsm.CurrentState(), high.get());
    EXPECT_TRUE(journal.empty()) << "the first state becomes current without its entering hook";
    fsm.PerformTransition(T::MediumHealth);
    fsm.PerformTransition(T::LowHealth);
    // Two transitions give four entries. The current state changes between the leave and the enter
    // of each pair, never before the old state has left.
    const std::vector<std::string> expected = {
        "leave Battleship_HighHealthState current Battleship_HighHealthState",
        "enter Battleship_MediumHealthState current Battleship_MediumHealthState",
        "leave Battleship_MediumHealthState current Battleship_MediumHealthState",
        "enter Battleship_LowHealthState current Battleship_LowHealthState"};
    EXPECT_EQ(journal, expected);
    EXPECT_TRUE(errors().empty());
}

TEST_F(FsmTest, SelfTransitionAndDeletingTheCurrentState) {
    auto s = state(S::Mothership_LowHealthState);
    // A transition back to the same state is not skipped: both hooks run, as they do for a real
    // change.
    s->AddTransition(T::LowHealth, S::Mothership_LowHealthState);
    fsm.AddState(s);
    fsm.PerformTransition(T::LowHealth);
    EXPECT_EQ(journal, (std::vector<std::string>{"leave Mothership_LowHealthState current Mothership_LowHealthState",
                                                 "enter Mothership_LowHealthState current Mothership_LowHealthState"}));
    // The local s still owns the state, so the pointer compared below stays valid whatever the
    // machine releases. Deleting the current state logs no error.
    fsm.DeleteState(S::Mothership_LowHealthState);
    EXPECT_EQ(fsm.CurrentState(), s.get()) << "a deleted current state stays current";
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace astral
