#pragma once
// Pairs of a small collider lying deep inside a large unturned box, such as the play area's volume around
// every shot. Such a pair overlaps whatever the small collider's exact shape, so while that lasts it is held
// here instead of being tested and looked up in the pair table at every step: each step only checks that the
// small collider's box still lies inside the large box and that the two still pair. A pair that no longer
// qualifies goes back into the pair table, which then ends it or keeps it as if it had never left: the events
// are the same.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/physics/collider_shape.h"
#include "engine/physics/detail/box_grid.h"
#include "engine/physics/detail/trigger_pairs.h"

namespace astral::detail {

class ColliderProxy;

class HeldPairs {
public:
    static constexpr uint32_t kNone = ~uint32_t{0};

    struct Hold {
        TriggerPair pair;
        ColliderProxy* small;  ///< the collider inside; its hold index points back here
        uint64_t holder_id;    ///< the large box's registration
    };

    /// Whether `shape` is a box that may hold pairs (not turned), and whether `box` lies strictly inside it.
    static bool can_hold(const ColliderShape& shape);
    static bool lies_inside(const BoxGrid::Box& box, const ColliderShape& holder);

    /// Takes a pair of this step out of the table and holds it, unless the small collider is held already.
    void hold(const TriggerPair& pair, ColliderProxy& small, uint64_t holder_id, TriggerPairs& table);
    /// Puts hold `index` back into the table; the last hold takes its place.
    void release(size_t index, TriggerPairs& table);
    /// The small collider leaves physics: its pair ends without an event, and counts as a pair of the last
    /// step until the next one begins.
    void drop(ColliderProxy& small);
    /// A new step begins.
    void begin_step() { dropped_ = 0; }

    const std::vector<Hold>& holds() const { return holds_; }
    /// Held pairs, with those dropped since the step began.
    size_t size() const { return holds_.size() + dropped_; }

private:
    void erase(size_t index);

    std::vector<Hold> holds_;
    size_t dropped_ = 0;
};

}  // namespace astral::detail
