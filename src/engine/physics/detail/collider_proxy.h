#pragma once
// The Bullet side of one collider while it is in the physics world: a collision object with a convex shape, kept
// in step with the collider's world shape. The proxy never outlives its registration: the physics world deletes it
// when the collider leaves (on_disable), so the raw collider reference stays valid.

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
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
    static ColliderProxy& of(const btCollisionObject& object) {
        return *static_cast<ColliderProxy*>(object.getUserPointer());
    }

    Collider& collider() const { return collider_; }
    const Ref<Collider>& ref() const { return ref_; }
    uint64_t id() const { return id_; }
    uint64_t order() const { return order_; }
    /// The collider's trigger flag and its object's layer at the last sync.
    bool is_trigger() const { return trigger_; }
    Layer layer() const { return layer_; }
    /// Bullet's collision object and its placement, brought up to the last sync when asked for: the placement
    /// is needed only for queries and for the narrow tests of shapes other than spheres.
    btCollisionObject& object() {
        placement();
        return object_;
    }
    const btConvexShape& shape() const { return *shape_; }
    const btTransform& placement() {
        if (placement_stale_) place_object();
        return object_.getWorldTransform();
    }
    /// The collider's world bounds at the last successful sync, widened by the touch tolerance: two colliders
    /// can overlap only if these boxes do.
    const btVector3& reach_min() const { return reach_min_; }
    const btVector3& reach_max() const { return reach_max_; }

    /// Whether the last sync found a finite shape.
    bool has_shape() const { return placed_.has_value(); }
    /// The world shape Bullet holds; only while has_shape().
    const ColliderShape& placed_shape() const { return *placed_; }

    /// The box Bullet's broadphase holds: the reach, stretched along `motion` (where the collider is heading
    /// over the next steps). It is refitted only when the reach leaves it, so that Bullet's tree is rebuilt
    /// around a moving collider every few steps instead of at each one. True when the box was refitted.
    bool fit_broadphase_box(Vec3 motion);
    const btVector3& box_min() const { return box_min_; }
    const btVector3& box_max() const { return box_max_; }

    enum class Sync { unchanged, changed, invalid };
    /// Looks the collider's body up (see body()) and reads its world shape into the collision object. A shape
    /// that is not finite, or too large for finite bounds, changes nothing and reads `invalid`; the next finite
    /// one reads `changed`.
    Sync sync(uint64_t reparent_version);
    /// Ask for the memory that sync() reads, a few proxies ahead of it: colliders and their objects are
    /// scattered in memory, and thousands are read at each step. The proxy's own fields that sync() reads
    /// (the lines before Bullet's object), then its collider, then (once that has come) the collider's
    /// object.
    void prefetch() const;
    void prefetch_collider() const { __builtin_prefetch(&collider_); }
    void prefetch_entry() const { __builtin_prefetch(&entry); }
    void prefetch_object() const;

    /// The collider's body. The answer is kept until forget_body() (a body came or went on the collider's
    /// object or an ancestor) or until an object is re-parented (`reparent_version` changed).
    Rigidbody* body(uint64_t reparent_version);
    void forget_body() { body_known_ = false; }
    /// The body as found at the last sync or body() call.
    Rigidbody* synced_body() const { return body_; }

    bool in_bullet = false;          ///< added to Bullet's world (only while its shape is finite)
    bool bullet_stale = false;       ///< the shape changed since Bullet last saw it
    bool reported_invalid = false;   ///< the non-finite shape has been logged
    size_t index = 0;                ///< position in the physics world's list
    uint32_t entry = ~uint32_t{0};  ///< its place in the arrays of this step's pair search, if it has a shape
    uint32_t hold = ~uint32_t{0};   ///< its held pair (detail/held_pairs.h), if any

private:
    void rebuild_shape(const ColliderShape& shape);
    void place_object();

    // What each step reads comes first, near the flags above; Bullet's large collision object, read only for
    // queries and the narrow tests of non-spheres, comes last.
    Collider& collider_;
    Ref<Collider> ref_;
    uint64_t id_;
    uint64_t order_;
    bool trigger_ = false;
    Layer layer_ = Layer::Default;
    bool body_known_ = false;
    Rigidbody* body_ = nullptr;
    uint64_t body_version_ = 0;            ///< the reparent version at the look-up
    std::optional<ColliderShape> placed_;  ///< what Bullet holds
    btVector3 reach_min_{0, 0, 0}, reach_max_{0, 0, 0};
    btVector3 box_min_{0, 0, 0}, box_max_{0, 0, 0};
    bool boxed_ = false;  ///< box_min_/box_max_ hold a box
    bool placement_stale_ = false;  ///< object_'s placement is older than placed_
    std::unique_ptr<btConvexShape> shape_;
    btCollisionObject object_;
};

}  // namespace astral::detail
