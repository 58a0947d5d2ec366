/*
 * Each hold and its small collider point at each other, through the collider's index into holds_
 * and the slot's pointer back. Taking a hold makes this link; erase breaks it for both release and
 * drop, and mends it for the hold it moves.
 */
#include "engine/physics/detail/held_pairs.h"

#include "engine/physics/detail/collider_proxy.h"

namespace astral::detail {

bool HeldPairs::can_hold(const ColliderShape& shape) {
    return shape.kind == ColliderShape::Kind::box && shape.rotation == Quat::identity();
}

bool HeldPairs::lies_inside(const BoxGrid::Box& box, const ColliderShape& holder) {
    const float centre[3] = {holder.position.x, holder.position.y, holder.position.z};
    const float half[3] = {holder.half_extents.x, holder.half_extents.y, holder.half_extents.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(centre[axis] - half[axis] < box.min[axis] && box.max[axis] < centre[axis] + half[axis]))
            return false;
    }
    return true;
}

void HeldPairs::hold(const TriggerPair& pair, ColliderProxy& small, uint64_t holder_id, TriggerPairs& table) {
    // The held check comes first: forget already takes the pair out of the table, so a refusal
    // after it would lose the pair.
    if (small.hold != kNone || !table.forget(pair)) return;
    small.hold = static_cast<uint32_t>(holds_.size());
    holds_.push_back({pair, &small, holder_id});
}

void HeldPairs::release(size_t index, TriggerPairs& table) {
    // Restored before erase, which overwrites or pops this slot.
    table.restore(holds_[index].pair);
    erase(index);
}

void HeldPairs::drop(ColliderProxy& small) {
    if (small.hold == kNone) return;
    erase(small.hold);
    ++dropped_;
}

void HeldPairs::erase(size_t index) {
    holds_[index].small->hold = kNone;
    if (index + 1 != holds_.size()) {
        holds_[index] = holds_.back();
        holds_[index].small->hold = static_cast<uint32_t>(index);
    }
    holds_.pop_back();
}

}  // namespace astral::detail
