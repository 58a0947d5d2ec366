#include "presentation/background_scroller.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(BackgroundScroller, ASTRAL_FIELD(scrollSpeed), ASTRAL_FIELD(scrollSpeedBoost),
                        ASTRAL_FIELD(boostDuration), ASTRAL_FIELD(backgroundHeight));

void BackgroundScroller::start() {
    isBoostEnabled = false;
    _speed = scrollSpeed;
    _tBoost = 0;
}

void BackgroundScroller::fixed_update() {
    const float dt = world().delta_time();
    _speed = lerp(scrollSpeed, scrollSpeedBoost, _tBoost);
    const float ramp = dt / boostDuration;
    _tBoost = clamp01(isBoostEnabled ? _tBoost + ramp : _tBoost - ramp);
    const Vec3 position = transform().position();
    const float travelled = dt * _speed - position.z;
    transform().set_position({position.x, position.y, -repeat(travelled, backgroundHeight)});
}

}  // namespace astral
