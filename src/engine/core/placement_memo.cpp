/*
 * Composes a transform's world position and scale from its chain of parents. spot_of handles the
 * transform asked for and keeps nothing for it, while ancestor recurses towards the root and keeps
 * each parented transform it resolves.
 */
#include "engine/core/placement_memo.h"

#include "engine/core/transform.h"

namespace astral {

PlacementMemo::Spot PlacementMemo::spot_of(const Transform& transform) {
    const Transform* parent = transform.parent();
    if (!parent) return {transform.local_position(), transform.local_scale()};
    const Placement up = ancestor(*parent);
    return {point_under(up, transform.local_position()), scale(up.scale, transform.local_scale())};
}

PlacementMemo::Placement PlacementMemo::ancestor(const Transform& transform) {
    const Transform* parent = transform.parent();
    if (!parent) return {transform.local_position(), transform.local_rotation(), transform.local_scale()};
    for (auto it = known_.rbegin(); it != known_.rend(); ++it) {
        if (it->first == &transform) return it->second;
    }
    const Placement up = ancestor(*parent);
    const Placement placement{point_under(up, transform.local_position()), up.rotation * transform.local_rotation(),
                              scale(up.scale, transform.local_scale())};
    // Keyed by address with no check for later movement: a transform that moves keeps giving its
    // old placement until the memo is cleared.
    known_.emplace_back(&transform, placement);
    return placement;
}

}  // namespace astral
