#pragma once
// The base of every weapon, the player's and the enemies': a shot starts only once the cooldown has passed, and
// each shot is a routine supplied by the concrete weapon (doFire) that runs on the weapon's own component.

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/quat.h"
#include "presentation/sfx_base.h"

namespace astral {

class GameObject;

class Weapon : public SfxBase {
    ASTRAL_COMPONENT(Weapon, SfxBase)
public:
    Ref<GameObject> bullet;
    float fireCooldown = 0;
    float FireDuration = 0;
    const AudioClip* Clip_LockOn = nullptr;
    const AudioClip* Clip_Fire = nullptr;

    /// Earliest game time after which the next shot may start.
    float NextFire = 0;

    /// Starts a shot turned by `fireOffsetAngle` degrees about the vertical axis, unless the cooldown still runs.
    void fire(float fireOffsetAngle);
    /// Fires with the offset that turns the weapon's forward direction toward `obj`; a missing target is ignored.
    void aimFire(const Ref<GameObject>& obj);
    /// Ends a lasting shot; nothing to end for most weapons.
    virtual void endFire() {}

protected:
    Weapon() = default;
    /// The shot's pattern; runs as a routine on this weapon.
    virtual Routine doFire(float fireOffsetAngle) = 0;
    /// A copy of `original` at a world position and rotation, or nullptr when no template is set.
    GameObject* spawn(const Ref<GameObject>& original, Vec3 position, Quat rotation);
};

}  // namespace astral
