#include "engine/core/placement_memo.h"

#include "engine/core/transform.h"

namespace astral {

PlacementMemo::Placement PlacementMemo::of(const Transform& transform) {
    const Transform* parent = transform.parent();
    if (!parent) return {transform.local_position(), transform.local_rotation(), transform.local_scale()};
    for (auto it = known_.rbegin(); it != known_.rend(); ++it) {
        if (it->first == &transform) return it->second;
    }
    const Placement up = of(*parent);
    const Placement placement{up.position + up.rotation * scale(up.scale, transform.local_position()),
                              up.rotation * transform.local_rotation(),
                              scale(up.scale, transform.local_scale())};
    known_.emplace_back(&transform, placement);
    return placement;
}

}  // namespace astral
