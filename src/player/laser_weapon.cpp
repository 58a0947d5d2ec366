/*
 * Creates, reuses and removes the weapon's single beam. doFire spans the whole burn: it makes a
 * beam if none is left, waits, and then calls endFire. The beam can vanish during a wait, so
 * endFire asks hasBeam again instead of relying on what the shot found at its start.
 */
#include "player/laser_weapon.h"

#include "combat/laser.h"
#include "combat/scene_services.h"
#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "presentation/camera_shaker.h"
#include "presentation/game_services.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(LaserWeapon, ASTRAL_FIELD(BulletLv2), ASTRAL_FIELD(BulletLv3),
                        ASTRAL_FIELD(BulletLv4), ASTRAL_FIELD(BulletLv5), ASTRAL_FIELD(EnabledShaking));

namespace {
constexpr float kShakeIntensity = 0.1f;
constexpr float kShakeDamping = 0.5f;
}  // namespace

bool LaserWeapon::hasBeam() const {
    // A beam destroyed earlier in this frame is gone for the weapon: the next shot makes a new one.
    return LaserInstance.alive() && !LaserInstance->marked_for_destroy();
}

void LaserWeapon::endFire() {
    if (hasBeam()) world().destroy(*LaserInstance);
}

bool LaserWeapon::addExperience(int exp) {
    bool gained = PlayerWeapon::addExperience(exp);
    if (gained) endFire();
    return gained;
}

const Ref<GameObject>* LaserWeapon::beamTemplate() {
    switch (level) {
        case 1:
            return &bullet;
        case 2:
            return &BulletLv2;
        case 3:
            return &BulletLv3;
        case 4:
            return &BulletLv4;
        case 5:
            return &BulletLv5;
        default:
            world().log().warning("Invalid weapon level: " + format_int(level));
            return nullptr;
    }
}

Routine LaserWeapon::doFire(float) {
    if (!hasBeam()) {
        const Ref<GameObject>* original = beamTemplate();
        // beamTemplate has already logged the bad level, so the shot just ends.
        if (!original) co_return;
        GameObject* beam = spawn(*original, transform().position(), transform().rotation());
        if (!beam) co_return;
        beam->transform().set_parent(&transform(), true);
        LaserInstance = beam;
    }
    // The delay is copied before the first wait, while the beam is known to exist.
    const Laser* laser = LaserInstance->get_component_in_children<Laser>();
    const float startDelay = laser ? laser->StartDelay : 0;
    if (EnabledShaking) {
        GameServices* manager = find_game_services(world());
        // Held as a Ref and resolved after the wait, since the shaker may be gone by then.
        Ref<CameraShaker> shaker = manager ? manager->cameraShaker() : Ref<CameraShaker>{};
        co_await wait_seconds(startDelay);
        // The shake fills the rest of the burn: FireDuration 2 with a start delay of 0.5 shakes
        // for 1.5 seconds.
        if (CameraShaker* camera = shaker.get())
            camera->SetShake(kShakeIntensity, FireDuration - startDelay, kShakeDamping);
    }
    // Without a positive duration the beam gets no timed end and burns until something else calls
    // endFire.
    if (FireDuration <= 0) co_return;
    // With shaking on, the start delay has already been waited out, so both paths wait
    // FireDuration in total.
    co_await wait_seconds(EnabledShaking ? FireDuration - startDelay : FireDuration);
    endFire();
}

}  // namespace astral
