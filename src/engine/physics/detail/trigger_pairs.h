#pragma once
// The pairs of colliders that overlap under the trigger rules, step after step. A pair is identified by the two
// registrations (a collider that left physics and came back is a new pair) and ordered by the colliders' order,
// so that events come out the same way on every run.

#include <cstdint>
#include <tuple>
#include <vector>

#include "engine/core/ref.h"

namespace astral {
class Collider;
}

namespace astral::detail {

struct TriggerPair {
    Ref<Collider> first, second;  ///< first has the lower order
    uint64_t first_order = 0, second_order = 0;
    uint64_t first_id = 0, second_id = 0;  ///< registrations

    auto key() const { return std::tie(first_order, second_order, first_id, second_id); }
    bool operator<(const TriggerPair& o) const { return key() < o.key(); }
};

class TriggerPairs {
public:
    struct Changes {
        std::vector<TriggerPair> ended;
        std::vector<TriggerPair> began;
    };
    /// Makes `now` (any order) the current pairs and returns the pairs that ended and began, each in pair order.
    /// Ended pairs include those of colliders that have left physics; the caller skips them.
    Changes update(std::vector<TriggerPair> now);
    size_t size() const { return pairs_.size(); }

private:
    std::vector<TriggerPair> pairs_;  ///< sorted
};

}  // namespace astral::detail
