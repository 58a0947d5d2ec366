#pragma once
// A laser beam of either side. After its charge time (with an optional aiming line) it burns along its
// forward direction every frame: a ray finds where a non-piercing beam stops, the line and the burn effect
// follow, and at each damage interval a flat box swept along the beam damages every target of the other side
// once. The beam sits at its parent's origin and never removes itself: whoever creates it removes it.

#include "combat/bullet_source.h"
#include "engine/core/ref.h"
#include "engine/physics/physics_world.h"
#include "presentation/sfx_base.h"

namespace astral {

class LineRenderer;
class ParticleSystem;

class Laser : public SfxBase {
    ASTRAL_COMPONENT(Laser, SfxBase)
public:
    ::astral::BulletSource BulletSource = ::astral::BulletSource::player;
    /// Full length through everything; otherwise the beam stops at the first collider its ray meets.
    bool isPiercing = false;
    float Width = 0;
    /// Each tick applies DamagePerSecond × DamageInterval, truncated.
    float DamagePerSecond = 0;
    float DamageInterval = 0;
    /// Charge time between creation and the first burn.
    float StartDelay = 0;
    Ref<LineRenderer> LineLaser;
    Ref<ParticleSystem> LaserBurn;
    /// Template of the aiming line shown while charging.
    Ref<LineRenderer> LineBulletPath;
    const AudioClip* Clip_Charge = nullptr;
    const AudioClip* Clip_Fire = nullptr;
    const AudioClip* Clip_Firing = nullptr;
    const AudioClip* Clip_Burn = nullptr;

protected:
    void start() override;
    void update() override;
    /// Stops the firing and burn loops with the beam.
    void on_destroy() override;

private:
    /// Places the beam line and the burn effect; returns the ray's hit (no collider when nothing was hit).
    RaycastHit UpdateVFXPosition(float width, float rayMaxLength, LineRenderer* lineLaser,
                                 ParticleSystem* laserBurn);
    /// One damage tick along the first `totalLength` units of the beam, when the interval has passed.
    void UpdateDamage(float width, float totalLength);
    /// The aiming line during the charge: created in the first frame, placed along the beam afterwards.
    void UpdateBulletPath(float rayLength, const LineRenderer* linePath);
    /// Stops the loop playing on `index` and marks it as not playing.
    void placeLoops(const RaycastHit& hit);
    void stopLoop(int& index);
    Vec3 forward() const;

    static constexpr int NOT_LOOPING_INDEX = -10;
    static constexpr float _RAY_LENGTH = 30;

    int AudioSourceFiringIndex = NOT_LOOPING_INDEX;
    int AudioSourceBurnIndex = NOT_LOOPING_INDEX;
    bool HasFired = false;
    float StartTime = 0;
    float NextDamageTime = 0;
    Ref<LineRenderer> BulletPath;
};

}  // namespace astral
