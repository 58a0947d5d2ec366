#pragma once
// A projectile: it starts along its forward direction, may accelerate after a delay, may draw a path line ahead
// of itself, and on touching anything the side rule lets it hit it applies its damage and explodes.

#include <vector>

#include "combat/bullet_source.h"
#include "engine/core/ref.h"
#include "presentation/sfx_base.h"

namespace astral {

class GameObject;
class LineRenderer;

class Bullet : public SfxBase {
    ASTRAL_COMPONENT(Bullet, SfxBase)
public:
    BulletSource bulletSource = BulletSource::player;
    std::vector<Ref<GameObject>> explosions;
    float initialSpeed = 0;
    float accelerationDelay = 0;
    /// Velocity gained per physics step once the delay has passed; grows by accAcceleration at each such step.
    float acceleration = 0;
    float accAcceleration = 0;
    int damage = 0;
    Ref<LineRenderer> lineBulletPath;

    /// Destroy sound, explosions, removal.
    void destroy() override;

protected:
    void start() override;
    void fixed_update() override;
    void on_trigger_enter(Collider& other) override;

private:
    static constexpr float _RAY_LENGTH = 50;

    float _startTime = 0;
    Ref<LineRenderer> _bulletPath;
};

}  // namespace astral
