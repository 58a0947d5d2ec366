#pragma once

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace astral {

/// A wave template's component: creates enemies or asteroids in timed sets.
class Wave : public Component {
    ASTRAL_COMPONENT(Wave, Component)
public:
    bool isBoss = false;
    float duration = 0;

    /// Creates the wave's content, scaled by `difficulty`.
    virtual void spawn(float difficulty) = 0;

protected:
    Wave() = default;
};

}  // namespace astral
