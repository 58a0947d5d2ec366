#pragma once
// A body moved by the engine: each fixed step adds velocity x step to its position and turns its rotation by the
// angular velocity. No gravity, no drag, no collision response. Non-finite values are refused with an error.

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/quat.h"

namespace astral {

class Rigidbody : public Component {
    ASTRAL_COMPONENT(Rigidbody, Component)
public:
    Vec3 velocity() const { return velocity_; }
    void set_velocity(Vec3 v);
    /// Radians per second about each world axis.
    Vec3 angular_velocity() const { return angular_velocity_; }
    void set_angular_velocity(Vec3 w);
    /// The object's world position and rotation.
    Vec3 position() const;
    void set_position(Vec3 p);
    Quat rotation() const;
    void set_rotation(Quat q);

    /// One fixed step of integration.
    void integrate(float dt);

protected:
    void on_enable() override;
    void on_disable() override;

private:
    bool accept(bool finite, const char* what) const;
    Vec3 velocity_{};
    Vec3 angular_velocity_{};
};

}  // namespace astral
