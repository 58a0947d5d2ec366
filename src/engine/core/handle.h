/*
 * Hands out index and generation pairs for untyped pointers and resolves them again. Freed slots
 * form a linked list through next_free and are reused before the vector grows; the table does not
 * own its targets.
 */
#pragma once
// Generation-checked handles: a stale handle reads as null instead of dangling.

#include <cassert>
#include <cstdint>
#include <functional>
#include <vector>

namespace astral {

struct Handle {
    uint32_t index = 0;  ///< 0 is the null handle
    uint32_t generation = 0;

    constexpr bool is_null() const { return index == 0; }
    constexpr bool operator==(const Handle&) const = default;
};

struct HandleHash {
    // The generation fills the upper 32 bits, so handles to successive users of one slot give
    // different keys.
    size_t operator()(Handle h) const { return std::hash<uint64_t>{}((uint64_t{h.generation} << 32) | h.index); }
};

/// Maps handles to live targets (objects and components of one world).
class HandleTable {
public:
    HandleTable() { slots_.push_back({}); }  // slot 0 stays null

    Handle add(void* target) {
        uint32_t index;
        // Zero can mark an empty free list because slot 0 is never handed out.
        if (free_head_ != 0) {
            index = free_head_;
            free_head_ = slots_[index].next_free;
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& slot = slots_[index];
        slot.target = target;
        slot.next_free = 0;
        return {index, slot.generation};
    }

    void remove(Handle h) {
        assert(get(h) != nullptr);
        Slot& slot = slots_[h.index];
        slot.target = nullptr;
        // Outdates the handles already given out: after {1, 1} is removed, slot 1 is reissued as
        // {1, 2} and get({1, 1}) returns null.
        ++slot.generation;
        slot.next_free = free_head_;
        free_head_ = h.index;
    }

    void* get(Handle h) const {
        if (h.index == 0 || h.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[h.index];
        return slot.generation == h.generation ? slot.target : nullptr;
    }

private:
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 1;
        uint32_t next_free = 0;
    };
    std::vector<Slot> slots_;
    uint32_t free_head_ = 0;
};

}  // namespace astral
