#pragma once

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace astral {

/// Scrolls the background down the screen and wraps it every backgroundHeight; a boost ramps the speed up.
class BackgroundScroller : public Component {
    ASTRAL_COMPONENT(BackgroundScroller, Component)
public:
    float scrollSpeed = 0;
    float scrollSpeedBoost = 0;
    float boostDuration = 0;
    float backgroundHeight = 0;
    /// Ramp toward the boost (true) or back toward normal (false).
    bool isBoostEnabled = false;

    float speed() const { return _speed; }

protected:
    void start() override;
    void fixed_update() override;

private:
    float _speed = 0;
    float _tBoost = 0;
};

}  // namespace astral
