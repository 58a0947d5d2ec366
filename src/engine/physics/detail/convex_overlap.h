#pragma once
// Exact overlap of two placed convex shapes (spheres, boxes without margin, capsules). Touching counts as
// overlapping, within a small tolerance, so that a sphere resting exactly against a box is found.
//
// Bullet's contact manifolds keep points alive within a breaking threshold and so report overlaps that have just
// ended; trigger events and overlap queries need a sharp yes or no, hence this test: closed forms for the common
// sphere cases and Bullet's GJK distance for the rest.

#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <LinearMath/btTransform.h>

namespace astral::detail {

/// Gap below which two shapes count as touching, in world units.
inline constexpr btScalar kTouchTolerance = 1e-4f;

/// True when the shapes overlap or touch.
bool convex_overlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb);
/// The same test for a sphere given by its centre and radius, and for two such spheres, without their shape
/// objects: the same results as convex_overlap on the shapes (with `a` first).
bool sphere_overlap(const btVector3& centre, btScalar radius, const btConvexShape& other,
                    const btTransform& to);
bool spheres_overlap(const btVector3& a, btScalar radius_a, const btVector3& b, btScalar radius_b);

}  // namespace astral::detail
