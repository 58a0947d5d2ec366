/*
 * Shifts the object from its starting position by a random offset in x and z, at full strength
 * until ShakeEndTime and then weaker over DampingDuration. SetShake() just stores the values;
 * update() works out the phase from the world time.
 */
#include "presentation/camera_shaker.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(CameraShaker);

void CameraShaker::start() {
    // Offsets are added to this fixed point and not to the current position, so they don't build
    // up. Once a shake is over, update() keeps putting the object back here, which overrides a
    // move made elsewhere.
    OriginalPosition = transform().position();
}

void CameraShaker::SetShake(float intensity, float duration, float dampingDuration) {
    ShakeIntensity = intensity;
    DampingDuration = dampingDuration;
    ShakeEndTime = world().time() + duration;
}

void CameraShaker::update() {
    const float now = world().time();
    float damping;
    if (now <= ShakeEndTime) {
        damping = 1;
    } else if (now <= ShakeEndTime + DampingDuration) {
        // Never below 0: a shake that starts in this phase from a spent one must not grow again.
        damping = std::max(0.0f, Damping - world().delta_time() / DampingDuration);
    } else {
        transform().set_position(OriginalPosition);
        return;
    }
    // Kept for the next frame, which subtracts its share: with a DampingDuration of 0.5 and frames
    // of 0.1 s the factor goes 1, 0.8, 0.6.
    Damping = damping;
    transform().set_position(OriginalPosition + GenerateShakeOffset(ShakeIntensity, damping));
}

Vec3 CameraShaker::GenerateShakeOffset(float intensity, float damping) {
    const float now = world().time();
    // The noise changes gradually with time; the random signs flip it from side to side between
    // frames, which makes the jitter.
    const float noise_x = perlin_noise(now, 0);
    const float sign_x = GetRandomSign();
    const float noise_z = perlin_noise(0, now);
    const float sign_z = GetRandomSign();
    return {noise_x * sign_x * intensity * damping, 0, noise_z * sign_z * intensity * damping};
}

float CameraShaker::GetRandomSign() {
    return world().random().value() < 0.5f ? 1.0f : -1.0f;
}

}  // namespace astral
