/*
 * Adds to Damageable what enemy ships share. Each physics step first updates the health colours,
 * then corrects the body's position and roll. On death the score, popup and last shot come first,
 * and Damageable::destroy then finishes with loot and removal. keepFiring is a routine for derived
 * classes to start, one per weapon.
 */
#include "combat/enemy.h"

#include "combat/scene_services.h"
#include "combat/weapon.h"
#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "presentation/game_services.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Enemy, ASTRAL_FIELD(score), ASTRAL_FIELD(tiltFactor), ASTRAL_FIELD(rotateSpeed),
                        ASTRAL_FIELD(boundaryX), ASTRAL_FIELD(boundaryZ), ASTRAL_FIELD(weapons),
                        ASTRAL_FIELD(weaponOnDestroy));

void Enemy::start() {
    Damageable::start();
    _gameManager = require_game_services(world());
}

void Enemy::fixed_update() {
    Damageable::fixed_update();
    Rigidbody* body = get_component<Rigidbody>();
    if (!body) return;
    keepInBoundary(*body);
    roll(*body);
}

void Enemy::keepInBoundary(Rigidbody& body) const {
    Vec3 position = body.position();
    position.x = clamp(position.x, boundaryX.min, boundaryX.max);
    if (boundaryZ.max > 0) position.z = clamp(position.z, boundaryZ.min, boundaryZ.max);
    position.y = 0;
    body.set_position(position);
}

void Enemy::roll(Rigidbody& body) const {
    Vec3 angles = body.rotation().euler_angles();
    // Continuous spinning wraps at a full turn: at 359 degrees, with rotateSpeed 90 and a step of
    // 0.02 s, the sum 360.8 becomes 0.8.
    float rollAngle = rotateSpeed == 0 ? body.velocity().x * tiltFactor
                                       : repeat(angles.z + rotateSpeed * world().fixed_delta_time(), 360.0f);
    body.set_rotation(Quat::euler(angles.x, angles.y, rollAngle));
}

void Enemy::on_trigger_enter(Collider& other) {
    GameObject& touched = other.object();
    if (!touched.compare_tag("Player")) return;
    // Contact costs the player this ship's full maxHealth, difficulty scaling included, however
    // little health the ship has left.
    if (Damageable* player = touched.get_component<Damageable>()) player->applyDamage(maxHealth);
}

Routine Enemy::keepFiring(Ref<Weapon> weapon, std::optional<float> firstDelay) {
    if (firstDelay) co_await wait_seconds(*firstDelay);
    // The weapon can vanish during a wait, so the reference is read again after each one, and the
    // routine ends once it is empty.
    while (Weapon* gun = weapon.get()) {
        gun->fire(0);
        co_await wait_seconds(gun->fireCooldown);
        // The wait can end on the very instant the cooldown does, when the weapon still refuses; without
        // this, such a weapon would skip every other shot.
        while ((gun = weapon.get()) && !(world().time() > gun->NextFire)) co_await next_frame();
    }
}

void Enemy::destroy() {
    _gameManager = find_game_services(world());
    // Without a manager the score is skipped, but the popup and the rest of the death still run.
    if (GameServices* manager = _gameManager.get()) manager->addScore(score);
    // The popup shows the template's score; addScore adds it scaled by the difficulty factor.
    show_popup(world(), format_int(score), transform().position());
    // The last weapon has to fire before the base call below, which removes this object.
    if (Weapon* last = weaponOnDestroy.get()) last->fire(0);
    Damageable::destroy();
}

}  // namespace astral
