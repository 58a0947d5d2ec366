#include "engine/physics/detail/trigger_pairs.h"

#include <algorithm>

namespace astral::detail {

size_t TriggerPairs::slot_of(uint64_t first_id, uint64_t second_id) const {
    uint64_t h = (first_id * 0x9E3779B97F4A7C15ull + second_id) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h >> (64 - table_bits_));
}

size_t TriggerPairs::find_slot(const TriggerPair& pair) const {
    if (table_.empty()) return kNoSlot;
    size_t mask = table_.size() - 1;
    for (size_t slot = slot_of(pair.first_id, pair.second_id);; slot = (slot + 1) & mask) {
        const Slot& held = table_[slot];
        if (held.index == kEmpty) return kNoSlot;
        if (held.first_id == pair.first_id && held.second_id == pair.second_id) return slot;
    }
}

void TriggerPairs::insert_slot(const TriggerPair& pair, uint32_t index) {
    size_t mask = table_.size() - 1;
    size_t slot = slot_of(pair.first_id, pair.second_id);
    while (table_[slot].index != kEmpty) slot = (slot + 1) & mask;
    table_[slot] = {pair.first_id, pair.second_id, index, updates_};
}

// Linear probing without tombstones: the slots after the hole that may live there move back into it.
void TriggerPairs::erase_slot(size_t hole) {
    size_t mask = table_.size() - 1;
    for (size_t next = (hole + 1) & mask; table_[next].index != kEmpty; next = (next + 1) & mask) {
        size_t home = slot_of(table_[next].first_id, table_[next].second_id);
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            table_[hole] = table_[next];
            hole = next;
        }
    }
    table_[hole] = Slot{};
}

void TriggerPairs::rebuild_table() {
    table_bits_ = 4;
    while ((size_t{1} << table_bits_) < 2 * entries_.size()) ++table_bits_;
    table_.assign(size_t{1} << table_bits_, Slot{});
    for (uint32_t i = 0; i < entries_.size(); ++i) insert_slot(entries_[i], i);
}

// The pair leaves its place in the list to the last one, whose slot follows it there.
void TriggerPairs::erase(size_t slot) {
    uint32_t index = table_[slot].index;
    erase_slot(slot);
    if (index + 1 != entries_.size()) {
        entries_[index] = entries_.back();
        table_[find_slot(entries_[index])].index = index;
    }
    entries_.pop_back();
}

void TriggerPairs::insert(const TriggerPair& pair) {
    entries_.push_back(pair);
    if (2 * entries_.size() > table_.size()) return rebuild_table();
    insert_slot(pair, static_cast<uint32_t>(entries_.size() - 1));
}

bool TriggerPairs::forget(const TriggerPair& pair) {
    size_t slot = find_slot(pair);
    if (slot == kNoSlot) return false;
    erase(slot);
    return true;
}

// Stamps the pairs of `now` as seen and returns those the table did not hold. The table is far larger than the
// caches in a crowded scene, so the slots are fetched a few pairs ahead.
std::vector<TriggerPair> TriggerPairs::stamp(const std::vector<TriggerPair>& now) {
    constexpr size_t kAhead = 8;
    std::vector<TriggerPair> fresh;
    for (size_t i = 0; i < now.size(); ++i) {
        if (i + kAhead < now.size() && !table_.empty()) {
            __builtin_prefetch(&table_[slot_of(now[i + kAhead].first_id, now[i + kAhead].second_id)]);
        }
        size_t slot = find_slot(now[i]);
        if (slot != kNoSlot) table_[slot].seen = updates_;
        else fresh.push_back(now[i]);
    }
    return fresh;
}

TriggerPairs::Changes TriggerPairs::update(const std::vector<TriggerPair>& now) {
    ++updates_;
    Changes changes;
    changes.began = stamp(now);
    // A pair listed twice begins once.
    std::sort(changes.began.begin(), changes.began.end());
    auto same = [](const TriggerPair& a, const TriggerPair& b) { return !(a < b) && !(b < a); };
    changes.began.erase(std::unique(changes.began.begin(), changes.began.end(), same), changes.began.end());
    // The slots not stamped are the ended pairs: one pass along the table, then each taken out.
    ended_slots_.clear();
    for (size_t slot = 0; slot < table_.size(); ++slot) {
        if (table_[slot].index != kEmpty && table_[slot].seen != updates_) ended_slots_.push_back(slot);
    }
    for (size_t slot : ended_slots_) changes.ended.push_back(entries_[table_[slot].index]);
    for (const TriggerPair& pair : changes.ended) erase(find_slot(pair));
    for (const TriggerPair& pair : changes.began) insert(pair);
    if (table_.size() > 64 && table_.size() > 8 * entries_.size()) rebuild_table();  // after a crowd has gone
    std::sort(changes.ended.begin(), changes.ended.end());
    return changes;
}

}  // namespace astral::detail
