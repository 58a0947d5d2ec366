#pragma once
// The pairs of colliders that overlap under the trigger rules, step after step. A pair is identified by the two
// registrations (a collider that left physics and came back is a new pair) and ordered by the colliders' order,
// so that events come out the same way on every run.

#include <cstddef>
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
    /// Makes `now` (any order; a pair listed twice counts once) the current pairs and returns the pairs that
    /// ended and began, each in pair order. Ended pairs include those of colliders that have left physics; the
    /// caller skips them.
    Changes update(const std::vector<TriggerPair>& now);
    size_t size() const { return entries_.size(); }
    /// Takes a current pair out without an event (it is kept elsewhere while it surely goes on); false when
    /// the table does not hold it.
    bool forget(const TriggerPair& pair);
    /// Puts a pair taken out by forget() back, as a current pair: the next update ends it or keeps it.
    void restore(const TriggerPair& pair) { insert(pair); }

private:
    static constexpr uint32_t kEmpty = ~uint32_t{0};
    static constexpr size_t kNoSlot = ~size_t{0};
    struct Slot {
        uint64_t first_id = 0, second_id = 0;
        uint32_t index = kEmpty;  ///< into entries_, or kEmpty
        uint32_t seen = 0;        ///< the last update that listed it
    };

    // Most pairs go on from one step to the next: a step looks each one up in an open-addressing table of
    // indices into the entries and stamps it there, instead of sorting them all again; only the pairs that
    // ended or began are sorted, and only they are taken out of the table or put into it.
    size_t find_slot(const TriggerPair& pair) const;
    void insert_slot(const TriggerPair& pair, uint32_t index);
    void erase_slot(size_t slot);
    void rebuild_table();
    void erase(size_t slot);
    void insert(const TriggerPair& pair);
    std::vector<TriggerPair> stamp(const std::vector<TriggerPair>& now);
    size_t slot_of(uint64_t first_id, uint64_t second_id) const;

    std::vector<TriggerPair> entries_;  ///< the current pairs, in no particular order
    std::vector<size_t> ended_slots_;   ///< scratch of update
    std::vector<Slot> table_;
    int table_bits_ = 0;
    uint32_t updates_ = 0;
};

}  // namespace astral::detail
