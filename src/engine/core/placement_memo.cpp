#include "engine/core/placement_memo.h"

#include "engine/core/transform.h"

namespace astral {

PlacementMemo::Placement PlacementMemo::of(const Transform& transform) {
    const Transform* parent = transform.parent();
    if (!parent) return {transform.local_position(), transform.local_rotation(), transform.local_scale()};
    return below(ancestor(*parent), transform);
}

PlacementMemo::Placement PlacementMemo::ancestor(const Transform& transform) {
    if (!transform.parent()) return of(transform);
    for (auto it = known_.rbegin(); it != known_.rend(); ++it) {
        if (it->first == &transform) return it->second;
    }
    const Placement placement = below(ancestor(*transform.parent()), transform);
    known_.emplace_back(&transform, placement);
    return placement;
}

PlacementMemo::Placement PlacementMemo::below(const Placement& up, const Transform& transform) {
    return {up.position + up.rotation * scale(up.scale, transform.local_position()),
            up.rotation * transform.local_rotation(), scale(up.scale, transform.local_scale())};
}

}  // namespace astral
