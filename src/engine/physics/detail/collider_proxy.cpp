/*
 * Mirrors one collider into a Bullet collision object. A sync refreshes the body, flags and world
 * shape, and on a change recomputes the padded reach; the broadphase box is fitted from that
 * reach, so sync must come first. The transform is only marked stale then, and is written when the
 * object or its placement is asked for. Bullet's object holds a raw pointer to the shape owned
 * here.
 */
#include "engine/physics/detail/collider_proxy.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_math.h"
#include "engine/physics/detail/convex_overlap.h"

namespace astral::detail {
namespace {

bool same_dimensions(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.half_extents == b.half_extents && a.radius == b.radius &&
           a.half_length == b.half_length && a.axis == b.axis;
}

std::unique_ptr<btConvexShape> make_capsule(const ColliderShape& s) {
    // Bullet wants the height between the cap centres: half_length 1 and radius 0.5 give height 2
    // and a total length of 3.
    float cylinder = 2 * s.half_length;
    if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
    if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
    return std::make_unique<btCapsuleShape>(s.radius, cylinder);
}

std::unique_ptr<btConvexShape> make_shape(const ColliderShape& s) {
    switch (s.kind) {
    case ColliderShape::Kind::sphere:
        return std::make_unique<btSphereShape>(s.radius);
    case ColliderShape::Kind::box: {
        // No margin: the box is exactly its size, and flat boxes stay flat.
        auto box = std::make_unique<btBoxShape>(to_bt(s.half_extents));
        box->setMargin(0);
        return box;
    }
    case ColliderShape::Kind::capsule:
        return make_capsule(s);
    }
    // A kind that matches no case becomes a point-sized sphere, so the caller never gets null.
    return std::make_unique<btSphereShape>(0);
}

}  // namespace

ColliderProxy::ColliderProxy(Collider& collider, uint64_t id)
    : collider_(collider), ref_(&collider), id_(id), order_(collider.physics_order) {
    object_.setUserPointer(this);
}

ColliderProxy::~ColliderProxy() = default;

ColliderProxy* ColliderProxy::of(const Collider& collider) { return static_cast<ColliderProxy*>(collider.physics_data); }

ColliderProxy::Sync ColliderProxy::sync(uint64_t reparent_version) {
    // Done before the early returns, so synced_body() is current even when the shape is unchanged
    // or invalid.
    body(reparent_version);
    trigger_ = collider_.is_trigger;
    layer_ = collider_.object().layer();
    ColliderShape now = collider_.world_shape();
    if (placed_ && *placed_ == now) return Sync::unchanged;
    Bounds bounds = now.bounds();
    if (!now.is_finite() || !bounds.min().is_finite() || !bounds.max().is_finite()) {
        // Forgetting the old shape makes the next finite one read as changed, even if it equals
        // the last good one.
        placed_.reset();
        return Sync::invalid;
    }
    // A collider that only moved or turned keeps its Bullet shape; only new dimensions cost an
    // allocation.
    if (!placed_ || !same_dimensions(*placed_, now)) rebuild_shape(now);
    placed_ = now;
    placement_stale_ = true;
    btVector3 pad(kTouchTolerance, kTouchTolerance, kTouchTolerance);
    reach_min_ = to_bt(bounds.min()) - pad;
    reach_max_ = to_bt(bounds.max()) + pad;
    return Sync::changed;
}

void ColliderProxy::prefetch() const {
    const char* begin = reinterpret_cast<const char*>(this);
    const char* end = reinterpret_cast<const char*>(&object_);
    for (const char* line = begin; line < end; line += 64) __builtin_prefetch(line);
}

void ColliderProxy::prefetch_object() const {
    __builtin_prefetch(&collider_.object());
    __builtin_prefetch(&collider_.transform());
}

bool ColliderProxy::fit_broadphase_box(Vec3 motion) {
    // With reach 0 to 1 along x and motion 3, the box becomes 0 to 4, and no refit is needed along
    // x until the reach leaves that range.
    bool inside = boxed_ && box_min_.x() <= reach_min_.x() && box_min_.y() <= reach_min_.y() &&
                  box_min_.z() <= reach_min_.z() && reach_max_.x() <= box_max_.x() &&
                  reach_max_.y() <= box_max_.y() && reach_max_.z() <= box_max_.z();
    if (inside) return false;
    box_min_ = reach_min_;
    box_max_ = reach_max_;
    Vec3 ahead_min = from_bt(reach_min_) + motion, ahead_max = from_bt(reach_max_) + motion;
    // A motion that overflows is ignored, leaving the box at the plain reach.
    if (ahead_min.is_finite() && ahead_max.is_finite()) {
        box_min_.setMin(to_bt(ahead_min));
        box_max_.setMax(to_bt(ahead_max));
    }
    boxed_ = true;
    return true;
}

void ColliderProxy::place_object() {
    if (placed_) object_.setWorldTransform(to_bt(placed_->rotation, placed_->position));
    placement_stale_ = false;
}

void ColliderProxy::rebuild_shape(const ColliderShape& shape) {
    std::unique_ptr<btConvexShape> fresh = make_shape(shape);
    // The object must point at the new shape before the assignment below destroys the old one.
    object_.setCollisionShape(fresh.get());
    shape_ = std::move(fresh);
}

Rigidbody* ColliderProxy::body(uint64_t reparent_version) {
    // A separate flag is needed because null is a valid cached answer: a collider without a body.
    if (!body_known_ || reparent_version != body_version_) {
        body_ = collider_.attached_rigidbody();
        body_version_ = reparent_version;
        body_known_ = true;
    }
    return body_;
}

}  // namespace astral::detail
