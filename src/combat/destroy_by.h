#pragma once
// Two small helpers that remove objects: the play area's boundary volume and a fixed lifetime.

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace astral {

/// On the play area's trigger volume: removes whatever object leaves it, without its death (no explosion, no
/// score).
class DestroyByBoundary : public Component {
    ASTRAL_COMPONENT(DestroyByBoundary, Component)

protected:
    void on_trigger_exit(Collider& other) override;
};

/// Removes its own object `lifeTime` seconds of game time after creation (explosion effects and the like).
class DestroyByTime : public Component {
    ASTRAL_COMPONENT(DestroyByTime, Component)
public:
    float lifeTime = 0;

protected:
    void start() override;
};

}  // namespace astral
