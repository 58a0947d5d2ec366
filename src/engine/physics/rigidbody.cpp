/*
 * Moves a body by its stored velocities and writes the pose straight to the object's transform,
 * which position() and rotation() read back. Both velocity setters go through accept, which logs a
 * non-finite value and leaves the old one in place. Enabling and disabling add the body to the
 * physics world and take it out.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Rigidbody);

bool Rigidbody::accept(bool finite, const char* what) const {
    if (finite) return true;
    world().log().error(std::string("Refused a non-finite ") + what + " for the body of object '" +
                        object().path() + "'.");
    return false;
}

void Rigidbody::set_velocity(Vec3 v) {
    if (accept(v.is_finite(), "velocity")) velocity_ = v;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
    if (accept(w.is_finite(), "angular velocity")) angular_velocity_ = w;
}

Vec3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::set_position(Vec3 p) { transform().set_position(p); }
Quat Rigidbody::rotation() const { return transform().rotation(); }
void Rigidbody::set_rotation(Quat q) { transform().set_rotation(q); }

void Rigidbody::integrate(float dt) {
    if (velocity_ != Vec3{}) transform().set_position(transform().position() + velocity_ * dt);
    float angle = angular_velocity_.length() * dt;
    if (angle > 0) {
        // The angle is converted to degrees: pi rad/s over 0.02 s is 0.0628 rad, so 3.6.
        Quat turn = Quat::angle_axis(angle * (180.0f / 3.14159265358979f), angular_velocity_);
        // Multiplying on the left turns about the world axes, not the body's own.
        transform().set_rotation(turn * transform().rotation());
    }
}

void Rigidbody::on_enable() { world().physics().add(*this); }
void Rigidbody::on_disable() { world().physics().remove(*this); }

}  // namespace astral
