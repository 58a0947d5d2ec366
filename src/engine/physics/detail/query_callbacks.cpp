/*
 * Filters and gathers what Bullet finds for overlap, ray and sweep queries. Box candidates are
 * only a first cut, left to the caller's exact test. A ray takes two stages: RayCandidates
 * collects the boxes it crosses and sorts them by entry distance, then NearestRayHit receives the
 * exact hits and keeps one. Collider order settles ties between ray hits, so the result does not
 * hang on the order in which Bullet visits the tree.
 */
#include "engine/physics/detail/query_callbacks.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/detail/collider_proxy.h"

namespace astral::detail {
namespace {
const btCollisionObject& object_of(const btBroadphaseProxy* proxy) {
    return *static_cast<const btCollisionObject*>(proxy->m_clientObject);
}
}  // namespace

bool QueryFilter::accepts(const btCollisionObject& object) const {
    const Collider& collider = ColliderProxy::of(object).collider();
    if (!include_triggers && collider.is_trigger) return false;
    return !(skip_ignore_raycast && collider.object().layer() == Layer::IgnoreRaycast);
}

bool BroadphaseBoxCollector::process(const btBroadphaseProxy* proxy) {
    const btCollisionObject& object = object_of(proxy);
    if (filter_.accepts(object)) found.push_back(&ColliderProxy::of(object));
    return true;
}

RayCandidates::RayCandidates(const btVector3& from, const btVector3& direction, btScalar length,
                             const QueryFilter& filter)
    : from_(from), filter_(filter) {
    for (int i = 0; i < 3; ++i) {
        // A large finite number stands in for 1/0: an infinite inverse times a zero offset would
        // give NaN in the box test.
        m_rayDirectionInverse[i] = direction[i] == 0 ? BT_LARGE_FLOAT : 1 / direction[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
}

bool RayCandidates::process(const btBroadphaseProxy* proxy) {
    const btCollisionObject& object = object_of(proxy);
    if (!filter_.accepts(object)) return true;
    const btVector3 box[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
    btScalar entry = 0;
    if (btRayAabb2(from_, m_rayDirectionInverse, m_signs, box, entry, 0, m_lambda_max)) {
        // A ray starting inside a box enters it at a negative distance. Clamped to 0, such boxes
        // tie and sort by collider order.
        found_.push_back({std::max(entry, btScalar(0)), const_cast<btCollisionObject*>(&object)});
    }
    return true;
}

// Sorts in place, so it is called once the broadphase walk is done. The caller can then stop at
// the first box entered beyond its nearest hit: with a hit at 3, a box entered at 3.5 ends the
// search.
const std::vector<RayCandidates::Candidate>& RayCandidates::sorted() {
    std::sort(found_.begin(), found_.end(), [](const Candidate& a, const Candidate& b) {
        if (a.entry != b.entry) return a.entry < b.entry;
        return ColliderProxy::of(*a.object).order() < ColliderProxy::of(*b.object).order();
    });
    return found_;
}

bool NearestRayHit::needsCollision(btBroadphaseProxy* proxy) const { return filter_.accepts(object_of(proxy)); }

btScalar NearestRayHit::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world_space) {
    ColliderProxy& proxy = ColliderProxy::of(*result.m_collisionObject);
    // With a hit of order 7 kept at fraction 0.25, one of order 3 at 0.25 replaces it, while one
    // of order 9 does not.
    bool nearer = !hit.proxy || result.m_hitFraction < hit.fraction ||
                  (result.m_hitFraction == hit.fraction && proxy.order() < hit.proxy->order());
    if (nearer) {
        hit.proxy = &proxy;
        hit.fraction = result.m_hitFraction;
        // A local normal is turned by the basis alone, since a direction must not pick up the
        // object's position.
        hit.normal = normal_in_world_space
                         ? result.m_hitNormalLocal
                         : result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        m_collisionObject = result.m_collisionObject;
    }
    // Bullet passes on only hits nearer than this: let equally near ones through for the tie-break.
    m_closestHitFraction = std::nextafter(hit.fraction, btScalar(2));
    return m_closestHitFraction;
}

bool AllSweepHits::needsCollision(btBroadphaseProxy* proxy) const { return filter_.accepts(object_of(proxy)); }

btScalar AllSweepHits::addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world_space) {
    ColliderProxy& proxy = ColliderProxy::of(*result.m_hitCollisionObject);
    btVector3 normal = normal_in_world_space
                           ? result.m_hitNormalLocal
                           : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    // Bullet reports each convex collider once, at its earliest contact along the sweep.
    hits.push_back({&proxy, result.m_hitFraction, result.m_hitPointLocal, normal});
    return m_closestHitFraction;  // unchanged: every collider along the whole sweep is wanted
}

}  // namespace astral::detail

