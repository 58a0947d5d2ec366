/*
 * Moves the object along z in each fixed step at a speed eased between the normal and the boosted
 * one, wraps it within one backgroundHeight, and carries on a running colour fade. start() applies
 * the first colour at once, while showGalaxy() just sets the two ends of a fade, which
 * fixed_update() then plays out.
 */
#include "presentation/background_scroller.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/renderer.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(BackgroundScroller, ASTRAL_FIELD(scrollSpeed), ASTRAL_FIELD(scrollSpeedBoost),
                        ASTRAL_FIELD(boostDuration), ASTRAL_FIELD(backgroundHeight),
                        ASTRAL_FIELD(galaxyColors), ASTRAL_FIELD(tintedRenderers));

namespace {
Color blend(const Color& a, const Color& b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
}  // namespace

void BackgroundScroller::start() {
    isBoostEnabled = false;
    _speed = scrollSpeed;
    _tBoost = 0;
    if (!galaxyColors.empty()) {
        _tintFrom = _tintTo = galaxyColors.front();
        applyTint(_tintTo);
    }
}

void BackgroundScroller::showGalaxy(int galaxy) {
    if (galaxyColors.empty()) return;
    const int count = static_cast<int>(galaxyColors.size());
    // The blend reached so far becomes the new start, so a call halfway through a fade goes on
    // from the colour on screen without a jump.
    _tintFrom = blend(_tintFrom, _tintTo, _tTint);
    // Adding count before the second % keeps the index in range for numbers below 1: with 3
    // colours, galaxy 4 gives 0 and galaxy 0 gives (-1 + 3) % 3 = 2.
    _tintTo = galaxyColors[static_cast<size_t>(((galaxy - 1) % count + count) % count)];
    _tTint = 0;
}

void BackgroundScroller::applyTint(const Color& color) {
    for (const Ref<Renderer>& renderer : tintedRenderers)
        if (Renderer* r = renderer.get()) r->material().color = color;
}

void BackgroundScroller::fixed_update() {
    const float dt = world().delta_time();
    _speed = lerp(scrollSpeed, scrollSpeedBoost, _tBoost);
    const float ramp = dt / boostDuration;
    _tBoost = clamp01(isBoostEnabled ? _tBoost + ramp : _tBoost - ramp);
    const Vec3 position = transform().position();
    // The overshoot is kept at the wrap: with a height of 10, z = -9.5 and a move of 1, 10.5 wraps
    // to 0.5 and z becomes -0.5.
    const float travelled = dt * _speed - position.z;
    transform().set_position({position.x, position.y, -repeat(travelled, backgroundHeight)});
    if (_tTint < 1) {
        _tTint = clamp01(_tTint + dt / boostDuration);
        applyTint(blend(_tintFrom, _tintTo, _tTint));
    }
}

}  // namespace astral
