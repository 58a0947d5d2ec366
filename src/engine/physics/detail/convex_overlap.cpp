#include "engine/physics/detail/convex_overlap.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

namespace astral::detail {
namespace {

bool is(const btConvexShape& shape, int type) { return shape.getShapeType() == type; }

// Distance from a world point to a box (0 inside).
btScalar point_box_distance(const btVector3& point, const btBoxShape& box, const btTransform& tb) {
    btVector3 local = tb.invXform(point);
    const btVector3& half = box.getHalfExtentsWithoutMargin();
    btVector3 clamped(std::clamp(local.x(), -half.x(), half.x()), std::clamp(local.y(), -half.y(), half.y()),
                      std::clamp(local.z(), -half.z(), half.z()));
    return (local - clamped).length();
}

// Distance from a world point to a capsule's core segment.
btScalar point_segment_distance(const btVector3& point, const btCapsuleShape& capsule, const btTransform& tc) {
    btVector3 axis = tc.getBasis().getColumn(capsule.getUpAxis());
    btScalar half = capsule.getHalfHeight();
    btScalar along = std::clamp((point - tc.getOrigin()).dot(axis), -half, half);
    return (point - (tc.getOrigin() + axis * along)).length();
}

// Sets `overlap` for a sphere against another shape; false when no closed form applies.
bool sphere_overlap(const btSphereShape& sphere, const btTransform& ts, const btConvexShape& other,
                    const btTransform& to, bool& overlap) {
    const btVector3& centre = ts.getOrigin();
    btScalar reach = sphere.getRadius() + kTouchTolerance;
    if (is(other, SPHERE_SHAPE_PROXYTYPE)) {
        reach += static_cast<const btSphereShape&>(other).getRadius();
        overlap = (centre - to.getOrigin()).length2() <= reach * reach;
    } else if (is(other, BOX_SHAPE_PROXYTYPE)) {
        overlap = point_box_distance(centre, static_cast<const btBoxShape&>(other), to) <= reach;
    } else if (is(other, CAPSULE_SHAPE_PROXYTYPE)) {
        const auto& capsule = static_cast<const btCapsuleShape&>(other);
        overlap = point_segment_distance(centre, capsule, to) <= reach + capsule.getRadius();
    } else {
        return false;
    }
    return true;
}

// Any pair of convex shapes: GJK on the shapes' cores, then their margins (a sphere's or a capsule's radius).
bool gjk_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    btGjkEpaSolver2::sResults result;
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, result)) return true;  // the cores intersect
    return result.distance - a.getMargin() - b.getMargin() <= kTouchTolerance;
}

}  // namespace

bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    bool overlap = false;
    if (is(a, SPHERE_SHAPE_PROXYTYPE) && sphere_overlap(static_cast<const btSphereShape&>(a), ta, b, tb, overlap)) {
        return overlap;
    }
    if (is(b, SPHERE_SHAPE_PROXYTYPE) && sphere_overlap(static_cast<const btSphereShape&>(b), tb, a, ta, overlap)) {
        return overlap;
    }
    return gjk_overlap(a, ta, b, tb);
}

}  // namespace astral::detail
