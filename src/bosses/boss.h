#pragma once
// The base of the three bosses: an enemy ship with a finite-state machine of health phases (the current state
// decides and then acts at every physics step), the boss status panel with its name and health bar, delayed
// shots of its weapons, and a death that hides the panel and slows the whole game down for a moment.

#include <memory>
#include <span>
#include <string>

#include "bosses/fsm_system.h"
#include "combat/enemy.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace astral {

class GameObject;
class HealthBar;
class Text;
class Weapon;

/// One shot of a volley: weapon `weapon` of the boss's `weapons`, `after` seconds from the volley's start,
/// straight (`fire`) or aimed at the player's ship (`aimFire`).
struct VolleyShot {
    float after;
    int weapon;
    bool aimed;
};
using Volley = std::span<const VolleyShot>;

class Boss : public Enemy {
    ASTRAL_COMPONENT(Boss, Enemy)
public:
    std::string BossName;

    /// Asks the state machine to perform `trans`.
    void SetTransition(FSMSystem::Transition trans);
    /// Fires `weapon` straight after `time` seconds; start it on the boss, so that it ends with the boss.
    Routine delayFire(Ref<Weapon> weapon, float time);
    /// Fires `weapon` aimed at where `obj` is after `time` seconds; start it on the boss.
    Routine delayAimFire(Ref<Weapon> weapon, Ref<GameObject> obj, float time);
    /// Damage, then the health bar.
    void applyDamage(int damage) override;
    /// Panel hidden, slow motion on the game manager, then the enemy's death.
    void destroy() override;

    /// When the next volley is due, in game time.
    float NextFireTime = 0;
    /// True when the game time has reached NextFireTime, which then moves on to `period` seconds from now.
    bool volleyDue(float period);
    /// Fires the shots at 0 at once and starts the later ones as delayed shots on the boss.
    void fireVolley(Volley volley);
    /// The boss's weapon at `index`, or nullptr when there is none there.
    Weapon* weaponAt(int index) const;
    /// Health over maxHealth.
    float healthFraction() const;
    /// The current state's identifier.
    FSMSystem::StateID currentStateID() const;

protected:
    Boss() = default;
    void start() override;
    void fixed_update() override;
    /// Builds the boss's states and its machine in `Fsm`, the high-health state current.
    virtual void InitializeFSM() = 0;
    /// The machine of three health phases, as every boss has it: high to medium on MediumHealth, medium to
    /// low on LowHealth, the high phase current.
    void buildPhaseMachine(std::shared_ptr<FSMSystem::State> high, std::shared_ptr<FSMSystem::State> medium,
                           std::shared_ptr<FSMSystem::State> low);

    std::unique_ptr<FSMSystem> Fsm;
    Ref<GameObject> Player;

private:
    void InitializeUI();

    Ref<GameObject> UI_BossStatus;
    Ref<Text> UI_TextName;
    Ref<HealthBar> UI_HealthBar;
};

}  // namespace astral
