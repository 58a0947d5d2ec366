#pragma once
// Bullet callbacks of the physics queries: which colliders a query sees, and how the hits are gathered.

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <vector>

namespace astral::detail {

class ColliderProxy;

/// Which colliders a query sees.
struct QueryFilter {
    bool include_triggers = true;
    bool skip_ignore_raycast = false;
    bool accepts(const btCollisionObject& object) const;
};

/// One collider met by a ray or a sweep.
struct ProxyHit {
    ColliderProxy* proxy = nullptr;
    btScalar fraction = 1;  ///< along the cast, 0 at its start
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

/// The colliders whose broadphase boxes meet a box.
class BroadphaseBoxCollector : public btBroadphaseAabbCallback {
public:
    explicit BroadphaseBoxCollector(const QueryFilter& filter) : filter_(filter) {}
    bool process(const btBroadphaseProxy* proxy) override;
    std::vector<ColliderProxy*> found;

private:
    QueryFilter filter_;
};

/// The colliders whose boxes a ray crosses, nearest box first (then by collider order).
class RayCandidates : public btBroadphaseRayCallback {
public:
    struct Candidate {
        btScalar entry;  ///< distance along the ray to the collider's box
        btCollisionObject* object;
    };
    /// A ray from `from` along the unit vector `direction` for `length`.
    RayCandidates(const btVector3& from, const btVector3& direction, btScalar length, const QueryFilter& filter);
    bool process(const btBroadphaseProxy* proxy) override;
    /// The candidates, sorted.
    const std::vector<Candidate>& sorted();

private:
    btVector3 from_;
    QueryFilter filter_;
    std::vector<Candidate> found_;
};

/// The nearest hit of a ray; of equally near hits, the collider first in order.
class NearestRayHit : public btCollisionWorld::RayResultCallback {
public:
    explicit NearestRayHit(const QueryFilter& filter) : filter_(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world_space) override;
    ProxyHit hit;

private:
    QueryFilter filter_;
};

/// Every collider a swept shape meets, each with its earliest hit.
class AllSweepHits : public btCollisionWorld::ConvexResultCallback {
public:
    explicit AllSweepHits(const QueryFilter& filter) : filter_(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world_space) override;
    std::vector<ProxyHit> hits;

private:
    QueryFilter filter_;
};

}  // namespace astral::detail
