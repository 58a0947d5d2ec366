#include "engine/physics/detail/step_pair_cache.h"

#include <algorithm>

namespace astral::detail {

btBroadphasePair* StepPairCache::addOverlappingPair(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) {
    found_.emplace_back(proxy0, proxy1);
    return nullptr;
}

void StepPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher*) { drop(proxy); }
void StepPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher*) { drop(proxy); }

// Pairs are taken right after each search, so this is empty unless a collider leaves in between.
void StepPairCache::drop(const btBroadphaseProxy* proxy) {
    std::erase_if(found_, [proxy](const ProxyPair& p) { return p.first == proxy || p.second == proxy; });
}

}  // namespace astral::detail
