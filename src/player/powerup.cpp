/*
 * Takes a crystal from its drop to its pick-up. Each physics step either lets it drift down along
 * Z or pulls it to the ship, and contact with the player applies the subclass's doPowerup before
 * the object is removed. The subclasses differ in the PlayerController call they make and the
 * suffix they show.
 */
#include "player/powerup.h"

#include "combat/scene_services.h"
#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "player/player_controller.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Powerup, ASTRAL_FIELD(verticalSpeed), ASTRAL_FIELD(rotateFactor));
ASTRAL_DEFINE_COMPONENT(ArmorCrystal, ASTRAL_FIELD(armor));
ASTRAL_DEFINE_COMPONENT(ExpCrystal, ASTRAL_FIELD(experience));
ASTRAL_DEFINE_COMPONENT(HealCrystal, ASTRAL_FIELD(healing), ASTRAL_FIELD(lootWeight));
ASTRAL_DEFINE_COMPONENT(LifeCrystal, ASTRAL_FIELD(life));

void Powerup::start() {
    SfxBase::start();
    if (Rigidbody* body = get_component<Rigidbody>()) {
        body->set_velocity({0, 0, -verticalSpeed});
        // The random vector varies both the axis and the rate, so rotateFactor is the upper limit
        // of the spin.
        body->set_angular_velocity(world().random().inside_unit_sphere() * rotateFactor);
    }
    isLooted = false;
}

void Powerup::fixed_update() {
    if (!isLooted) collected(COLLECT_SPEED, COLLECT_RANGE);
}

void Powerup::collected(float speed, float range) {
    const GameObject* player = world().find_with_tag("Player");
    Rigidbody* body = get_component<Rigidbody>();
    if (!player || !body) return;
    Vec3 toPlayer = player->transform().position() - transform().position();
    float distance = toPlayer.length();
    if (distance > range) {
        // Restores the drift of a crystal that was being pulled when the ship moved out of range.
        body->set_velocity({0, 0, -verticalSpeed});
        return;
    }
    // On top of the ship the pull has no direction (and speed / 0 no value): keep the velocity as it is.
    if (distance == 0) return;
    // The pull grows as the crystal nears: with speed 30 it is 6 at distance 5, 30 at distance 1
    // and 60 at 0.5.
    body->set_velocity(toPlayer / distance * (speed / distance));
}

void Powerup::on_trigger_enter(Collider& other) {
    GameObject& touched = other.object();
    if (!touched.compare_tag("Player") || isLooted) return;
    PlayerController* player = touched.get_component<PlayerController>();
    if (!player) return;
    // Set before the effect, so that another contact before removal cannot apply it twice and
    // fixed_update stops steering.
    isLooted = true;
    doPowerup(*player);
    destroy();
    world().destroy(object());
}

void Powerup::showText(const PlayerController& player, int value, const char* suffix) {
    show_popup(world(), "+" + format_int(value) + suffix, player.transform().position());
}

void ArmorCrystal::doPowerup(PlayerController& player) {
    player.addArmor(armor);
    showText(player, armor, " MAX HP");
}

void ExpCrystal::doPowerup(PlayerController& player) {
    player.addWeaponExp(experience);
    showText(player, experience, " EXP");
}

void HealCrystal::doPowerup(PlayerController& player) {
    player.applyHealing(healing);
    showText(player, healing, " HP");
}

void LifeCrystal::doPowerup(PlayerController& player) {
    player.addLife(life);
    showText(player, life, " LIFE");
}

}  // namespace astral
