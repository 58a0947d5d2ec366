/*
 * Runs a beam from its charge to its end. Until StartTime, update() only maintains the aiming
 * line; afterwards each frame casts a ray, places the visuals and sounds by its result and passes
 * the reached length to the damage sweep. The visuals follow every frame, while damage keeps its
 * own clock in NextDamageTime. Two indices remember which looping sounds are running, so that they
 * can be moved and finally stopped.
 */
#include "combat/laser.h"

#include <unordered_set>

#include "combat/damageable.h"
#include "combat/scene_services.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "presentation/audio_manager.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Laser, ASTRAL_FIELD(BulletSource), ASTRAL_FIELD(isPiercing), ASTRAL_FIELD(Width),
                        ASTRAL_FIELD(DamagePerSecond), ASTRAL_FIELD(DamageInterval), ASTRAL_FIELD(StartDelay),
                        ASTRAL_FIELD(LineLaser), ASTRAL_FIELD(LaserBurn), ASTRAL_FIELD(LineBulletPath),
                        ASTRAL_FIELD(Clip_Charge), ASTRAL_FIELD(Clip_Fire), ASTRAL_FIELD(Clip_Firing),
                        ASTRAL_FIELD(Clip_Burn));

namespace {
/// How far above the hit point the burn effect sits: toward the camera, so that it shows over what it burns.
constexpr Vec3 kBurnLift{0, 5, 0};
/// How far past the point where a beam stops its damage sweep reaches: a sweep that ends exactly on a surface
/// does not meet it, and the beam must burn what stops it.
constexpr float kStopReach = 0.01f;
}  // namespace

void Laser::start() {
    SfxBase::start();
    AudioSourceFiringIndex = NOT_LOOPING_INDEX;
    AudioSourceBurnIndex = NOT_LOOPING_INDEX;
    // Kept as a point in game time, which update() compares with the clock to end the charge.
    StartTime = world().time() + StartDelay;
    play_once(Audio, Clip_Charge, transform().position());
}

void Laser::update() {
    if (world().time() < StartTime) {
        UpdateBulletPath(_RAY_LENGTH, LineBulletPath.get());
        return;
    }
    // The aiming line belongs to the charge and goes as soon as the beam burns.
    if (LineRenderer* path = BulletPath.get()) world().destroy(path->object());
    // This must precede the damage step, because its hit decides how far a non-piercing beam
    // reaches.
    RaycastHit hit = UpdateVFXPosition(Width, _RAY_LENGTH, LineLaser.get(), LaserBurn.get());
    if (Clip_Fire && !HasFired) {
        play_once(Audio, Clip_Fire, transform().position());
        HasFired = true;
    }
    // The index doubles as a flag: once it holds a playing loop, later frames do not start
    // another.
    if (Clip_Firing && AudioSourceFiringIndex == NOT_LOOPING_INDEX) {
        if (AudioManager* audio = Audio.get()) {
            AudioSourceFiringIndex = audio->PlaySfxAt(Clip_Firing, true, transform().position());
        }
    }
    placeLoops(hit);
    float damageLength = _RAY_LENGTH;
    // A surface 12 units away gives a sweep of 12.01; a piercing beam, or one that meets nothing,
    // sweeps the full 30.
    if (hit.collider && !isPiercing) damageLength = distance(transform().position(), hit.point) + kStopReach;
    UpdateDamage(Width, damageLength);
}

Vec3 Laser::forward() const {
    return transform().forward().normalized();
}

void Laser::UpdateBulletPath(float rayLength, const LineRenderer* linePath) {
    if (!linePath) return;
    LineRenderer* path = BulletPath.get();
    if (!path) {
        GameObject& copy = world().instantiate(linePath->object());
        copy.transform().set_parent(&transform(), true);
        BulletPath = copy.get_component<LineRenderer>();
        // The new copy gets its end points from the next frame on, when the reference is already
        // filled.
        return;
    }
    transform().set_local_position(Vec3::zero());
    Vec3 position = transform().position();
    path->set_position(0, position);
    path->set_position(1, position + forward() * rayLength);
}

RaycastHit Laser::UpdateVFXPosition(float width, float rayMaxLength, LineRenderer* lineLaser,
                                    ParticleSystem* laserBurn) {
    // Pulls the beam back onto its parent's origin before the position is read, so the line, ray
    // and later sweep share one start.
    transform().set_local_position(Vec3::zero());
    const Vec3 P = transform().position();
    const Vec3 F = forward();
    if (lineLaser) {
        lineLaser->set_width(width, width);
        lineLaser->set_position(0, P);
    }
    std::optional<RaycastHit> ray = world().physics().raycast(P, F, rayMaxLength);
    // A piercing beam shows no burn effect even when its ray meets something, yet that hit is
    // still returned.
    if (!ray || isPiercing) {
        if (lineLaser) lineLaser->set_position(1, P + F * rayMaxLength);
        if (laserBurn && laserBurn->is_playing()) {
            laserBurn->stop();
            laserBurn->clear();
        }
    } else {
        if (lineLaser) lineLaser->set_position(1, ray->point);
        if (laserBurn) {
            laserBurn->transform().set_position(ray->point + kBurnLift);
            // Playing only from the stopped state keeps the effect from restarting in each frame.
            if (laserBurn->is_stopped()) laserBurn->play();
        }
    }
    // A default hit, with no collider, stands for a miss; callers test the collider before using
    // the point.
    return ray.value_or(RaycastHit{});
}

void Laser::UpdateDamage(float width, float totalLength) {
    if (width <= 0 || totalLength <= 0) return;
    // NextDamageTime begins at 0, so the first burning frame already does damage.
    if (world().time() < NextDamageTime) return;
    // The box is Width across and has no height or depth; the sweep along the beam gives it its
    // length.
    const std::vector<RaycastHit> hits = world().physics().box_cast_all(
        transform().position(), Vec3{width / 2, 0, 0}, transform().rotation(), forward(), totalLength);
    // 25 per second at an interval of 0.25 s is 6.25, applied as 6; a product below 1 applies 0.
    const int damage = static_cast<int>(DamagePerSecond * DamageInterval);
    std::unordered_set<const GameObject*> handled;
    bool damaged = false;
    for (const RaycastHit& hit : hits) {
        if (!hit.collider) continue;
        GameObject& target = hit.collider->object();
        // An object with several colliders can appear more than once in the hits; only its first
        // entry counts in this tick.
        if (!handled.insert(&target).second) continue;
        if (!is_target(target, BulletSource)) continue;
        if (Damageable* damageable = target.get_component<Damageable>()) {
            damageable->applyDamage(damage);
            damaged = true;
        }
        if (Clip_Burn && AudioSourceBurnIndex == NOT_LOOPING_INDEX) {
            if (AudioManager* audio = Audio.get())
                AudioSourceBurnIndex = audio->PlaySfxAt(Clip_Burn, true, hit.point);
        }
    }
    // The burn sound is judged at damage ticks only, so it can outlast the last contact by up to
    // one interval.
    if (!damaged && Clip_Burn) stopLoop(AudioSourceBurnIndex);
    // Counted from now rather than from the missed due time, so a long frame brings one tick, not
    // several to catch up.
    NextDamageTime = world().time() + DamageInterval;
}

// The beam's hum sounds where the beam is, its burn where it strikes.
void Laser::placeLoops(const RaycastHit& hit) {
    AudioManager* audio = Audio.get();
    if (!audio) return;
    if (AudioSourceFiringIndex != NOT_LOOPING_INDEX)
        audio->PlaceSfx(AudioSourceFiringIndex, transform().position());
    // Without a hit there is no point to move to, so the burn sound stays where it was.
    if (AudioSourceBurnIndex != NOT_LOOPING_INDEX && hit.collider)
        audio->PlaceSfx(AudioSourceBurnIndex, hit.point);
}

void Laser::stopLoop(int& index) {
    if (index == NOT_LOOPING_INDEX) return;
    if (AudioManager* audio = Audio.get()) audio->StopAudioSource(index);
    // Resetting the caller's index lets the loop start again later and makes a second stop
    // harmless.
    index = NOT_LOOPING_INDEX;
}

void Laser::on_destroy() {
    SfxBase::on_destroy();
    // The loops play in the audio manager, not on this object, so they have to be stopped by hand
    // when the beam goes.
    if (Clip_Burn) stopLoop(AudioSourceBurnIndex);
    stopLoop(AudioSourceFiringIndex);
}

}  // namespace astral
