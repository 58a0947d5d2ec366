#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"

namespace astral {

class Renderer;

/// Scrolls the background down the screen and wraps it every backgroundHeight; a boost ramps the speed up.
/// Each galaxy has its colour mood: the tinted renderers fade to the galaxy's colour over boostDuration.
class BackgroundScroller : public Component {
    ASTRAL_COMPONENT(BackgroundScroller, Component)
public:
    float scrollSpeed = 0;
    float scrollSpeedBoost = 0;
    float boostDuration = 0;
    float backgroundHeight = 0;
    /// The material colour of the tinted renderers in each galaxy, in turn (galaxy n takes entry n - 1,
    /// wrapping around); empty leaves their colours alone.
    std::vector<Color> galaxyColors;
    std::vector<Ref<Renderer>> tintedRenderers;
    /// Ramp toward the boost (true) or back toward normal (false).
    bool isBoostEnabled = false;

    float speed() const { return _speed; }
    /// Starts the fade to the mood of galaxy `galaxy` (counted from 1).
    void showGalaxy(int galaxy);

protected:
    void start() override;
    void fixed_update() override;

private:
    float _speed = 0;
    float _tBoost = 0;
    Color _tintFrom;
    Color _tintTo;
    float _tTint = 1;

    void applyTint(const Color& color);
};

}  // namespace astral
