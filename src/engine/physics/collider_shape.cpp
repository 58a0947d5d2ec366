/*
 * Computes a placed shape's axis-aligned box from its rotated axes and checks its numbers for NaN
 * and infinity.
 */
#include "engine/physics/collider_shape.h"

#include <cmath>

namespace astral {
namespace {
Vec3 abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

Vec3 axis_of(Quat r, int axis) {
    if (axis == 0) return r.right();
    if (axis == 2) return r.forward();
    return r.up();
}
}  // namespace

// Fields the kind does not use count too: a NaN in half_extents fails a sphere.
bool ColliderShape::is_finite() const {
    return position.is_finite() && rotation.is_finite() && std::isfinite(radius) && std::isfinite(half_length) &&
           half_extents.is_finite();
}

Bounds ColliderShape::bounds() const {
    switch (kind) {
    case Kind::sphere:
        return {position, {radius, radius, radius}};
    case Kind::box: {
        Vec3 ax = abs(rotation.right()) * half_extents.x;
        Vec3 ay = abs(rotation.up()) * half_extents.y;
        Vec3 az = abs(rotation.forward()) * half_extents.z;
        // A cube of half size 1 turned 45 degrees about Y reaches about 1.41 along X and Z, and
        // still 1 along Y.
        return {position, ax + ay + az};
    }
    case Kind::capsule:
        return {position, abs(axis_of(rotation, axis)) * half_length + Vec3{radius, radius, radius}};
    }
    return {position, {}};
}

}  // namespace astral
