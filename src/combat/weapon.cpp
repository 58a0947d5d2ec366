/*
 * Gates and starts shots for the concrete weapons. Both ways of firing end in fire(), which checks
 * the cooldown, starts the doFire() routine and plays the two clips at the weapon's position;
 * aimFire() only works out the angle first.
 */
#include "combat/weapon.h"

#include "combat/scene_services.h"
#include "engine/core/world.h"
#include "presentation/audio_manager.h"
#include "presentation/game_services.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Weapon, ASTRAL_FIELD(bullet), ASTRAL_FIELD(fireCooldown), ASTRAL_FIELD(FireDuration),
                        ASTRAL_FIELD(Clip_LockOn), ASTRAL_FIELD(Clip_Fire));

void Weapon::fire(float fireOffsetAngle) {
    if (!(world().time() > NextFire)) return;
    // The cooldown counts from the start of a shot, not its end: fired at time 2 with a cooldown
    // of 0.5, the weapon refuses until the time is past 2.5.
    NextFire = world().time() + fireCooldown;
    start_routine(doFire(fireOffsetAngle));
    // A weapon may fire before its own set-up has found the audio manager.
    if (!Audio) Audio = find_audio_manager(world());
    play_once(Audio, Clip_LockOn, transform().position());
    play_once(Audio, Clip_Fire, transform().position());
}

void Weapon::aimFire(const Ref<GameObject>& obj) {
    if (!obj.alive()) return;
    Vec3 toTarget = obj->transform().position() - transform().position();
    Quat turn = Quat::from_to_rotation(transform().forward(), toTarget);
    // Only the turn's y angle is kept, and fire() may still refuse the shot.
    fire(turn.euler_angles().y);
}

GameObject* Weapon::spawn(const Ref<GameObject>& original, Vec3 position, Quat rotation) {
    const GameObject* source = original.get();
    return source ? &world().instantiate(*source, position, rotation) : nullptr;
}

}  // namespace astral
