/*
 * Carries a boss from its start to its death around a state machine of health phases. start builds
 * the machine before it looks for the ship and the panel, and fixed_update then drives the current
 * state, which calls back into SetTransition, volleyDue and fireVolley. The panel, its parts and
 * the ship are held as Ref and looked up again at use, with a null check before they are touched
 * here.
 */
#include "bosses/boss.h"

#include "combat/scene_services.h"
#include "combat/weapon.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "player/bar.h"
#include "presentation/game_services.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Boss, ASTRAL_FIELD(BossName));

namespace {
constexpr float kDeathSlowMotionSpeed = 0.25f;
constexpr float kDeathSlowMotionSeconds = 0.5f;
}  // namespace

void Boss::start() {
    Enemy::start();
    InitializeFSM();
    Player = world().find_with_tag("Player");
    // After game over the waves go on behind the end screens: a boss there has no ship to fight and no panel.
    const GameServices* game = find_game_services(world());
    // Returning here leaves the panel references empty, so later damage and the death skip the
    // panel.
    if (game && game->isGameover()) return;
    if (!Player) world().log().error("Can't find the game object of player.");
    InitializeUI();
}

void Boss::buildPhaseMachine(std::shared_ptr<FSMSystem::State> high, std::shared_ptr<FSMSystem::State> medium,
                             std::shared_ptr<FSMSystem::State> low) {
    // The transitions are set while all three pointers are still held, since the moves below give
    // them away. The high state is added first because the machine starts in it.
    high->AddTransition(FSMSystem::Transition::MediumHealth, medium->ID());
    medium->AddTransition(FSMSystem::Transition::LowHealth, low->ID());
    Fsm = std::make_unique<FSMSystem>(world().log());
    Fsm->AddState(std::move(high));
    Fsm->AddState(std::move(medium));
    Fsm->AddState(std::move(low));
}

void Boss::InitializeUI() {
    if (GameServices* manager = find_game_services(world())) UI_BossStatus = manager->bossStatusPanel();
    GameObject* panel = UI_BossStatus.get();
    if (!panel) {
        world().log().error("Can't find the UI for this boss.");
        return;
    }
    panel->set_active(true);
    if (Transform* name = panel->transform().find("BossName"))
        UI_TextName = name->object().get_component<Text>();
    if (Transform* bar = panel->transform().find("BossHealthBar")) {
        UI_HealthBar = bar->object().get_component<HealthBar>();
    }
    if (Text* label = UI_TextName.get()) label->text = BossName;
    if (HealthBar* bar = UI_HealthBar.get())
        bar->update(static_cast<float>(health()), static_cast<float>(maxHealth));
}

void Boss::fixed_update() {
    Enemy::fixed_update();
    if (!Fsm || !Fsm->CurrentState()) return;
    GameObject* player = Player.get();
    Fsm->CurrentState()->Reason(player, object());
    // A transition made by Reason takes effect at once: the new state acts in this same step.
    Fsm->CurrentState()->Act(player, object());
}

void Boss::applyDamage(int damage) {
    Enemy::applyDamage(damage);
    if (HealthBar* bar = UI_HealthBar.get())
        bar->update(static_cast<float>(health()), static_cast<float>(maxHealth));
}

void Boss::SetTransition(FSMSystem::Transition trans) {
    if (Fsm) Fsm->PerformTransition(trans);
}

// The parameters are taken by value because the routine outlives the call that starts it. The
// weapon is looked up after the wait, as it may be gone by then.
Routine Boss::delayFire(Ref<Weapon> weapon, float time) {
    co_await wait_seconds(time);
    if (Weapon* w = weapon.get()) w->fire(0);
}

Routine Boss::delayAimFire(Ref<Weapon> weapon, Ref<GameObject> obj, float time) {
    co_await wait_seconds(time);
    if (Weapon* w = weapon.get()) w->aimFire(obj);
}

bool Boss::volleyDue(float period) {
    float now = world().time();
    if (now < NextFireTime) return false;
    // Counts from now and not from the missed due time, so late volleys do not pile up: due at 10,
    // asked at 10.02 with a period of 3.5, the next is due at 13.52.
    NextFireTime = now + period;
    return true;
}

void Boss::fireVolley(Volley volley) {
    for (const VolleyShot& shot : volley) {
        Weapon* weapon = weaponAt(shot.weapon);
        if (shot.after > 0) {
            // A missing weapon is harmless here, because the delayed routine checks for it before
            // firing.
            start_routine(shot.aimed ? delayAimFire(weapon, Player, shot.after)
                                     : delayFire(weapon, shot.after));
        } else if (weapon) {
            shot.aimed ? weapon->aimFire(Player) : weapon->fire(0);
        }
    }
}

Weapon* Boss::weaponAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= weapons.size()) return nullptr;
    return weapons[static_cast<size_t>(index)].get();
}

float Boss::healthFraction() const {
    // The casts keep the fraction: 59 of 100 gives 0.59, just under the limit of the high phase,
    // where whole-number division would give 0.
    return static_cast<float>(health()) / static_cast<float>(maxHealth);
}

FSMSystem::StateID Boss::currentStateID() const {
    return Fsm && Fsm->CurrentState() ? Fsm->CurrentState()->ID() : FSMSystem::StateID::NullStateID;
}

void Boss::destroy() {
    if (GameObject* panel = UI_BossStatus.get()) panel->set_active(false);
    if (GameServices* manager = find_game_services(world())) {
        // Started on the game manager, because a routine started on the boss would end with it and
        // the slow motion must outlast the boss.
        manager->start_routine(manager->SlowMotion(kDeathSlowMotionSpeed, kDeathSlowMotionSeconds));
    }
    Enemy::destroy();
}

}  // namespace astral
