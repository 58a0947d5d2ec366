/*
 * Flies a bullet forward, optionally speeding it up and drawing its path, and spends it on the
 * first valid target. start sets the velocity and the clock that fixed_update measures the
 * acceleration delay from; a hit applies damage and then calls destroy, which leaves the
 * explosions behind.
 */
#include "combat/bullet.h"

#include "combat/damageable.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Bullet, ASTRAL_FIELD(bulletSource), ASTRAL_FIELD(explosions), ASTRAL_FIELD(initialSpeed),
                        ASTRAL_FIELD(accelerationDelay), ASTRAL_FIELD(acceleration), ASTRAL_FIELD(accAcceleration),
                        ASTRAL_FIELD(damage), ASTRAL_FIELD(lineBulletPath));

void Bullet::start() {
    SfxBase::start();
    if (Rigidbody* body = get_component<Rigidbody>()) body->set_velocity(transform().forward().normalized() * initialSpeed);
    _startTime = world().time();
    if (const LineRenderer* path = lineBulletPath.get()) {
        GameObject& copy = world().instantiate(path->object());
        // As a child of the bullet, the copied line moves along with it.
        copy.transform().set_parent(&transform(), true);
        _bulletPath = copy.get_component<LineRenderer>();
    }
}

void Bullet::fixed_update() {
    LineRenderer* path = _bulletPath.get();
    bool accelerating = world().time() - _startTime >= accelerationDelay &&
                        (acceleration != 0 || accAcceleration != 0);
    if (!accelerating && !path) return;  // most bullets fly straight at their initial speed
    Vec3 forward = transform().forward().normalized();
    if (accelerating) {
        // Both values count per physics step, not per second, and the increase comes first: with
        // acceleration 0.1 and accAcceleration 0.05 the speed gains 0.15, then 0.2, then 0.25.
        acceleration += accAcceleration;
        if (Rigidbody* body = get_component<Rigidbody>()) body->set_velocity(body->velocity() + forward * acceleration);
    }
    if (path) {
        Vec3 position = transform().position();
        // The line is redrawn each step from the bullet to _RAY_LENGTH ahead of it.
        path->set_position(0, position);
        path->set_position(1, position + forward * _RAY_LENGTH);
    }
}

void Bullet::on_trigger_enter(Collider& other) {
    // A bullet that has already hit something is spent: a second contact in the same step does nothing.
    if (object().marked_for_destroy()) return;
    GameObject& target = other.object();
    if (!is_target(target, bulletSource)) return;
    if (Damageable* damageable = target.get_component<Damageable>()) damageable->applyDamage(damage);
    destroy();
}

void Bullet::destroy() {
    SfxBase::destroy();
    // Effects take the bullet's position and rotation, so they are created before its removal is
    // requested; empty entries are skipped.
    for (const Ref<GameObject>& explosion : explosions) {
        if (const GameObject* effect = explosion.get()) {
            world().instantiate(*effect, transform().position(), transform().rotation());
        }
    }
    world().destroy(object());
}

}  // namespace astral
