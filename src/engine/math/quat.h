#pragma once
// Rotations as unit quaternions.
//
// Euler angles are in degrees and follow one convention everywhere:
// euler(x, y, z) = angle_axis(y, Y) * angle_axis(x, X) * angle_axis(z, Z), i.e. roll about Z first, then pitch
// about X, then yaw about Y, all about world axes. A yaw of +90 turns +Z onto +X, a pitch of +90 turns +Z onto -Y,
// a roll of +90 turns +X onto +Y.

#include "engine/math/vec.h"

namespace astral {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {}; }
    /// Rotation of `degrees` about `axis` (need not be unit length; zero axis gives identity).
    static Quat angle_axis(float degrees, Vec3 axis);
    /// Rotation from Euler angles in degrees (see the convention above).
    static Quat euler(float x_deg, float y_deg, float z_deg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    /// Rotation that turns +Z onto `forward` with +Y as close to `up` as possible.
    static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());
    /// Shortest-arc rotation that turns direction `from` onto direction `to`.
    static Quat from_to_rotation(Vec3 from, Vec3 to);
    /// Turns `from` toward `to` by at most `max_degrees`.
    static Quat rotate_towards(Quat from, Quat to, float max_degrees);

    /// Euler angles in degrees, each wrapped into [0, 360).
    Vec3 euler_angles() const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    Vec3 forward() const;  ///< The rotated +Z.
    Vec3 up() const;       ///< The rotated +Y.
    Vec3 right() const;    ///< The rotated +X.
    bool is_finite() const;

    Quat operator*(Quat o) const;
    Vec3 operator*(Vec3 v) const;
    constexpr bool operator==(const Quat&) const = default;
};

/// `q * v`, inline for loops that turn many points.
inline Vec3 rotate(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

/// Angle in degrees between two rotations.
float angle_between(Quat a, Quat b);

}  // namespace astral
