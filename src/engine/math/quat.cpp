/*
 * Builds, combines and reads back rotations stored as unit quaternions. They come from an axis and
 * an angle, from basis vectors or from a pair of directions; operator* then chains them or turns a
 * vector. A quaternion and its negation mean the same rotation, which the comparing and blending
 * code allows for. Input without a direction, such as a zero axis, gives the identity.
 */
#include "engine/math/quat.h"

#include <algorithm>

#include "engine/math/mathf.h"

namespace astral {
namespace {

float wrap_degrees(float deg) {
    float w = repeat(deg, 360.0f);
    // repeat() can return 360 itself, since a tiny negative angle such as -1e-8 plus 360 rounds to
    // 360.
    return w >= 360.0f ? 0.0f : w;
}

// Quaternion from an orthonormal basis given as matrix columns (x axis, y axis, z axis).
Quat from_basis(Vec3 cx, Vec3 cy, Vec3 cz) {
    float m00 = cx.x, m10 = cx.y, m20 = cx.z;
    float m01 = cy.x, m11 = cy.y, m21 = cy.z;
    float m02 = cz.x, m12 = cz.y, m22 = cz.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // The branches divide by four times a component that is large in their case, so s stays well
    // away from zero. A half turn about Y has a trace of -1 and m11 of 1: the third branch gets s
    // = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Vec3 any_orthogonal(Vec3 v) {
    // Crossing with a nearly parallel axis would give almost zero, so up steps in when v points
    // mostly along X. The 0.9 assumes that v has unit length.
    Vec3 other = std::fabs(v.x) < 0.9f ? Vec3::right() : Vec3::up();
    return cross(v, other).normalized();
}

}  // namespace

Quat Quat::angle_axis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    if (n == Vec3{}) return identity();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float x_deg, float y_deg, float z_deg) {
    // The rightmost factor acts first; euler_angles() undoes exactly this order, so the two must
    // change together.
    return angle_axis(y_deg, Vec3::up()) * angle_axis(x_deg, Vec3::right()) * angle_axis(z_deg, Vec3::forward());
}

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
    Vec3 z = forward.normalized();
    if (z == Vec3{}) return identity();
    // The operand order matters: swapped, x would flip and y with it.
    Vec3 x = cross(up, z).normalized();
    if (x == Vec3{}) x = any_orthogonal(z);  // forward parallel to up
    Vec3 y = cross(z, x);
    return from_basis(x, y, z);
}

Quat Quat::from_to_rotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    if (a == Vec3{} || b == Vec3{}) return identity();
    float d = std::clamp(dot(a, b), -1.0f, 1.0f);
    if (d > 0.999999f) return identity();
    if (d < -0.999999f) return angle_axis(180.0f, any_orthogonal(a));
    Vec3 c = cross(a, b);
    // The cross product has length sin(angle) and w is 1 + cos(angle), whose ratio is the tangent
    // of half the angle. For 90 degrees both are 1, which normalizes to about 0.707 each.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::rotate_towards(Quat from, Quat to, float max_degrees) {
    float angle = angle_between(from, to);
    if (angle <= max_degrees || angle == 0.0f) return to;
    float t = max_degrees / angle;
    // Spherical interpolation along the shorter arc.
    float cos_half = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    Quat target = to;
    // The negated target is the same rotation; without the switch the blend would go the long way
    // round.
    if (cos_half < 0) {
        target = {-to.x, -to.y, -to.z, -to.w};
        cos_half = -cos_half;
    }
    float half = std::acos(std::min(cos_half, 1.0f));
    float s = std::sin(half);
    float wa = std::sin((1 - t) * half) / s, wb = std::sin(t * half) / s;
    return Quat{from.x * wa + target.x * wb, from.y * wa + target.y * wb, from.z * wa + target.z * wb,
                from.w * wa + target.w * wb}
        .normalized();
}

Vec3 Quat::euler_angles() const {
    // Rotation matrix entries R[row][col] of this quaternion.
    float r12 = 2 * (y * z - w * x);
    float r02 = 2 * (x * z + w * y);
    float r22 = 1 - 2 * (x * x + y * y);
    float r10 = 2 * (x * y + w * z);
    float r11 = 1 - 2 * (x * x + z * z);
    float ex, ey, ez;
    // asin limits the pitch to -90..90, so the angles can differ from those given to euler():
    // (100, 0, 0) reads back as (80, 180, 180), the same rotation.
    if (std::fabs(r12) < 0.99999f) {
        ex = std::asin(-r12);
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {  // pitch of +-90: yaw and roll share one axis; put it all in yaw.
        float r00 = 1 - 2 * (y * y + z * z);
        float r20 = 2 * (x * z - w * y);
        ex = r12 < 0 ? kPi / 2 : -kPi / 2;
        ey = std::atan2(-r20, r00);
        ez = 0;
    }
    return {wrap_degrees(ex * kRad2Deg), wrap_degrees(ey * kRad2Deg), wrap_degrees(ez * kRad2Deg)};
}

Quat Quat::normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    return len > 0 ? Quat{x / len, y / len, z / len, w / len} : identity();
}

Vec3 Quat::forward() const { return *this * Vec3::forward(); }
Vec3 Quat::up() const { return *this * Vec3::up(); }
Vec3 Quat::right() const { return *this * Vec3::right(); }

bool Quat::is_finite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    return rotate(*this, v);
}

float angle_between(Quat a, Quat b) {
    // The dot product is the cosine of half the angle, hence the factor 2 below; fabs keeps the
    // result within 0 to 180.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

}  // namespace astral
