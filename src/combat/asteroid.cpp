/*
 * Gives a rock random motion at start and ends it through destroy, whether its health runs out or
 * it touches the player. Both ways therefore share the same guard, score and popup.
 */
#include "combat/asteroid.h"

#include "combat/scene_services.h"
#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "presentation/game_services.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Asteroid, ASTRAL_FIELD(verticalSpeed), ASTRAL_FIELD(rotateFactor),
                        ASTRAL_FIELD(score), ASTRAL_FIELD(damage));

void Asteroid::start() {
    Damageable::start();
    Random& random = world().random();
    if (Rigidbody* body = get_component<Rigidbody>()) {
        body->set_velocity({0, 0, random.range(verticalSpeed.min, verticalSpeed.max)});
        body->set_angular_velocity(random.inside_unit_sphere() * rotateFactor);
    }
    _gameManager = require_game_services(world());
}

void Asteroid::on_trigger_enter(Collider& other) {
    GameObject& touched = other.object();
    if (!touched.compare_tag("Player")) return;
    // The ship's damage is optional, the break is not: a touched player without a Damageable still
    // breaks the rock.
    if (Damageable* player = touched.get_component<Damageable>()) player->applyDamage(damage);
    destroy();
}

void Asteroid::destroy() {
    // A rock broken by a crash still takes damage until it leaves (a laser in the same step): one score, one
    // loot.
    if (object().marked_for_destroy()) return;
    // With no game services the score is not counted, but the popup still appears.
    if (GameServices* manager = _gameManager.get()) manager->addScore(score);
    show_popup(world(), format_int(score), transform().position());
    // The base call does the removal, on which the guard above relies.
    Damageable::destroy();
}

}  // namespace astral
