#include "engine/physics/detail/collider_proxy.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/bullet_math.h"

namespace astral::detail {
namespace {

bool same_dimensions(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.half_extents == b.half_extents && a.radius == b.radius &&
           a.half_length == b.half_length && a.axis == b.axis;
}

std::unique_ptr<btConvexShape> make_capsule(const ColliderShape& s) {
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
    return std::make_unique<btSphereShape>(0);
}

}  // namespace

ColliderProxy::ColliderProxy(Collider& collider, uint64_t id)
    : collider_(collider), ref_(&collider), id_(id), order_(collider.physics_order) {
    object_.setUserPointer(this);
}

ColliderProxy::~ColliderProxy() = default;

ColliderProxy* ColliderProxy::of(const Collider& collider) { return static_cast<ColliderProxy*>(collider.physics_data); }

ColliderProxy& ColliderProxy::of(const btCollisionObject& object) {
    return *static_cast<ColliderProxy*>(object.getUserPointer());
}

ColliderProxy::Sync ColliderProxy::sync() {
    trigger_ = collider_.is_trigger;
    ColliderShape now = collider_.world_shape();
    if (placed_ && *placed_ == now) return Sync::unchanged;
    Bounds bounds = now.bounds();
    if (!now.is_finite() || !bounds.min().is_finite() || !bounds.max().is_finite()) {
        placed_.reset();
        return Sync::invalid;
    }
    if (!placed_ || !same_dimensions(*placed_, now)) rebuild_shape(now);
    object_.setWorldTransform(to_bt(now.rotation, now.position));
    placed_ = now;
    bounds_ = bounds;
    return Sync::changed;
}

void ColliderProxy::rebuild_shape(const ColliderShape& shape) {
    std::unique_ptr<btConvexShape> fresh = make_shape(shape);
    object_.setCollisionShape(fresh.get());
    shape_ = std::move(fresh);
}

Rigidbody* ColliderProxy::body(uint64_t body_epoch) {
    bool root = collider_.transform().parent() == nullptr;
    if (!root || !body_of_root_ || body_epoch != body_epoch_) {
        body_ = collider_.attached_rigidbody();
        body_epoch_ = body_epoch;
        body_of_root_ = root;
    }
    return body_;
}

}  // namespace astral::detail
