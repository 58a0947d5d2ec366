#pragma once

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"

namespace astral {

/// Shakes the camera within the X-Z plane for a while, then lets the shake die down.
class CameraShaker : public Component {
    ASTRAL_COMPONENT(CameraShaker, Component)
public:
    /// Starts a shake, replacing any running one.
    void SetShake(float intensity, float duration, float dampingDuration);

protected:
    void start() override;
    void update() override;

private:
    Vec3 GenerateShakeOffset(float intensity, float damping);
    float GetRandomSign();

    Vec3 OriginalPosition;
    float ShakeIntensity = 0;
    float ShakeEndTime = 0;
    float DampingDuration = 0;
    float Damping = 0;
};

}  // namespace astral
