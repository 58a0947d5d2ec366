#pragma once
// The pairs of colliders that overlap under the trigger rules, step after step. A pair is identified by the two
// registrations (a collider that left physics and came back is a new pair) and ordered by the colliders' order,
// so that events come out the same way on every run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/node_pool.h"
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
    /// Makes `now` (any order; a pair listed twice counts once) the current pairs and returns the pairs that
    /// ended and began, each in pair order. Ended pairs include those of colliders that have left physics; the
    /// caller skips them.
    Changes update(const std::vector<TriggerPair>& now);
    size_t size() const { return pairs_.size(); }

private:
    struct Registrations {
        uint64_t first_id, second_id;
        bool operator==(const Registrations&) const = default;
    };
    struct RegistrationsHash {
        size_t operator()(const Registrations& r) const;
    };
    struct Entry {
        TriggerPair pair;
        uint64_t seen;  ///< the last update that listed it
    };

    // Hashed, since most pairs go on from one step to the next: a step looks each pair up once instead of
    // sorting them all again; only the pairs that ended or began are sorted.
    // Pairs come and go by the hundred at each step: their nodes come from a pool rather than the heap.
    using Map = std::unordered_map<Registrations, Entry, RegistrationsHash, std::equal_to<Registrations>,
                                   PoolAllocator<std::pair<const Registrations, Entry>>>;
    NodePool pool_;
    Map pairs_{Map::allocator_type(pool_)};
    uint64_t updates_ = 0;
};

}  // namespace astral::detail
