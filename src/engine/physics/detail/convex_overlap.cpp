/*
 * Decides whether two placed convex shapes overlap, counting a gap of up to kTouchTolerance as
 * contact. Pairs with a sphere are reduced to the distance from its centre to the other shape, in
 * closed form for spheres, boxes and capsules. Everything else goes through Bullet's GJK solver,
 * which is also the fallback for a sphere against another shape type.
 */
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
    // Clamping in the box's own frame gives its nearest point: with half extents of 1, local (3,
    // 0, 0) clamps to (1, 0, 0), a distance of 2. A point inside is left as it is, hence 0.
    btVector3 clamped(std::clamp(local.x(), -half.x(), half.x()), std::clamp(local.y(), -half.y(), half.y()),
                      std::clamp(local.z(), -half.z(), half.z()));
    return (local - clamped).length();
}

// Distance from a world point to a capsule's core segment.
btScalar point_segment_distance(const btVector3& point, const btCapsuleShape& capsule, const btTransform& tc) {
    btVector3 axis = tc.getBasis().getColumn(capsule.getUpAxis());
    btScalar half = capsule.getHalfHeight();
    // The projection is held to the segment's ends, so past an end the distance is measured from
    // the cap's centre, which makes the caps round.
    btScalar along = std::clamp((point - tc.getOrigin()).dot(axis), -half, half);
    return (point - (tc.getOrigin() + axis * along)).length();
}

// Any pair of convex shapes: GJK on the shapes' cores, then their margins (a sphere's or a capsule's radius).
bool gjk_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    // Coinciding origins give no direction to start the search from, so the x axis stands in.
    if (guess.fuzzyZero()) guess.setValue(1, 0, 0);
    btGjkEpaSolver2::sResults result;
    if (!btGjkEpaSolver2::Distance(&a, ta, &b, tb, guess, result)) return true;  // the cores intersect
    // A capsule of radius 0.5 whose core lies 0.5 from a box with no margin gives 0, which counts
    // as touching.
    return result.distance - a.getMargin() - b.getMargin() <= kTouchTolerance;
}

}  // namespace

bool spheres_overlap(const btVector3& a, btScalar radius_a, const btVector3& b, btScalar radius_b) {
    btScalar reach = radius_a + kTouchTolerance;
    reach += radius_b;
    // Comparing squares avoids a square root, and holds because reach is not negative.
    return (a - b).length2() <= reach * reach;
}

bool sphere_overlap(const btVector3& centre, btScalar radius, const btConvexShape& other,
                    const btTransform& to) {
    if (is(other, SPHERE_SHAPE_PROXYTYPE)) {
        const auto& sphere = static_cast<const btSphereShape&>(other);
        return spheres_overlap(centre, radius, to.getOrigin(), sphere.getRadius());
    }
    btScalar reach = radius + kTouchTolerance;
    if (is(other, BOX_SHAPE_PROXYTYPE)) {
        return point_box_distance(centre, static_cast<const btBoxShape&>(other), to) <= reach;
    }
    if (is(other, CAPSULE_SHAPE_PROXYTYPE)) {
        const auto& capsule = static_cast<const btCapsuleShape&>(other);
        // The segment distance ignores the capsule's thickness, so its radius is added to the
        // reach.
        return point_segment_distance(centre, capsule, to) <= reach + capsule.getRadius();
    }
    btSphereShape sphere(radius);
    return gjk_overlap(sphere, btTransform(btQuaternion::getIdentity(), centre), other, to);
}

bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    if (is(a, SPHERE_SHAPE_PROXYTYPE)) {
        return sphere_overlap(ta.getOrigin(), static_cast<const btSphereShape&>(a).getRadius(), b, tb);
    }
    // Overlap is symmetric, so the arguments can be swapped to put the sphere first.
    if (is(b, SPHERE_SHAPE_PROXYTYPE)) {
        return sphere_overlap(tb.getOrigin(), static_cast<const btSphereShape&>(b).getRadius(), a, ta);
    }
    return gjk_overlap(a, ta, b, tb);
}

}  // namespace astral::detail
