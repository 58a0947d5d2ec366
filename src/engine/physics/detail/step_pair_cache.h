#pragma once
// The pair cache handed to Bullet's broadphase: it only collects the pairs of boxes that the broadphase finds
// overlapping during one search, for the physics world to read right after. Bullet's own caches keep pairs from
// step to step in a hash table, which the trigger rules do not need (the physics world keeps its own pairs) and
// which cost a look-up for every pair at every step.
//
// The broadphase searches its dynamic tree against itself and against its static tree at each step, but never
// the static tree against itself: the physics world hands every box to Bullet at every step so that none is
// moved into the static tree.

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <utility>
#include <vector>

namespace astral::detail {

class StepPairCache final : public btOverlappingPairCache {
public:
    using ProxyPair = std::pair<const btBroadphaseProxy*, const btBroadphaseProxy*>;

    /// The pairs found since the last clear(), each once.
    const std::vector<ProxyPair>& pairs() const { return found_; }
    void clear() { found_.clear(); }

    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) override;
    void* removeOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*, btDispatcher*) override { return nullptr; }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    // The parts of the interface that serve Bullet's narrowphase and persistent pairs, which are not used: the
    // pair array Bullet would walk for clean-ups stays empty.
    btBroadphasePair* getOverlappingPairArrayPtr() override { return nullptr; }
    const btBroadphasePair* getOverlappingPairArrayPtr() const override { return nullptr; }
    btBroadphasePairArray& getOverlappingPairArray() override { return unused_; }
    void cleanOverlappingPair(btBroadphasePair&, btDispatcher*) override {}
    int getNumOverlappingPairs() const override { return 0; }
    bool needsBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override { return true; }
    btOverlapFilterCallback* getOverlapFilterCallback() override { return nullptr; }
    void setOverlapFilterCallback(btOverlapFilterCallback*) override {}
    void processAllOverlappingPairs(btOverlapCallback*, btDispatcher*) override {}
    btBroadphasePair* findPair(btBroadphaseProxy*, btBroadphaseProxy*) override { return nullptr; }
    bool hasDeferredRemoval() override { return false; }
    void setInternalGhostPairCallback(btOverlappingPairCallback*) override {}
    void sortOverlappingPairs(btDispatcher*) override {}

private:
    void drop(const btBroadphaseProxy* proxy);

    std::vector<ProxyPair> found_;
    btBroadphasePairArray unused_;
};

}  // namespace astral::detail
