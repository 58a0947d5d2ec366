#pragma once
// The Bullet side of one collider while it is in the physics world: a collision object with a convex shape, kept
// in step with the collider's world shape. The proxy never outlives its registration: the physics world deletes it
// when the collider leaves (on_disable), so the raw collider reference stays valid.

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/physics/collider_shape.h"

namespace astral {
class Collider;
class Rigidbody;
}  // namespace astral

namespace astral::detail {

class ColliderProxy {
public:
    /// `id` names this registration: a collider that leaves and comes back gets a new one.
    ColliderProxy(Collider& collider, uint64_t id);
    ~ColliderProxy();
    ColliderProxy(const ColliderProxy&) = delete;
    ColliderProxy& operator=(const ColliderProxy&) = delete;

    /// The proxy of a collider in the physics world, or nullptr.
    static ColliderProxy* of(const Collider& collider);
    static ColliderProxy& of(const btCollisionObject& object);

    Collider& collider() const { return collider_; }
    uint64_t id() const { return id_; }
    uint64_t order() const;
    btCollisionObject& object() { return object_; }
    const btConvexShape& shape() const { return *shape_; }
    const btTransform& placement() const { return object_.getWorldTransform(); }
    /// The bounds Bullet's broadphase holds for this collider (valid after a successful sync).
    Bounds bounds() const { return placed_ ? placed_->bounds() : Bounds{}; }

    enum class Sync { unchanged, changed, invalid };
    /// Reads the collider's world shape into the collision object. A shape that is not finite changes nothing
    /// and reads `invalid`; the next finite one reads `changed`.
    Sync sync();

    /// The collider's body, looked up once per `step` stamp (the hierarchy cannot change while pairs are found).
    Rigidbody* body(uint64_t step);

    bool in_bullet = false;          ///< added to Bullet's world (only while its shape is finite)
    bool reported_invalid = false;   ///< the non-finite shape has been logged
    size_t index = 0;                ///< position in the physics world's list

private:
    void rebuild_shape(const ColliderShape& shape);

    Collider& collider_;
    uint64_t id_;
    btCollisionObject object_;
    std::unique_ptr<btConvexShape> shape_;
    std::optional<ColliderShape> placed_;  ///< what Bullet holds
    Rigidbody* body_ = nullptr;
    uint64_t body_step_ = 0;
};

}  // namespace astral::detail
