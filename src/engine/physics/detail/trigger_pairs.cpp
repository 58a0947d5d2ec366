#include "engine/physics/detail/trigger_pairs.h"

#include <algorithm>

namespace astral::detail {

size_t TriggerPairs::slot_of(uint64_t first_id, uint64_t second_id) const {
    uint64_t h = (first_id * 0x9E3779B97F4A7C15ull + second_id) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(h >> (64 - table_bits_));
}

uint32_t TriggerPairs::find(const TriggerPair& pair) const {
    if (table_.empty()) return kEmpty;
    size_t mask = table_.size() - 1;
    for (size_t slot = slot_of(pair.first_id, pair.second_id);; slot = (slot + 1) & mask) {
        const Slot& held = table_[slot];
        if (held.index == kEmpty) return kEmpty;
        if (held.first_id == pair.first_id && held.second_id == pair.second_id) return held.index;
    }
}

void TriggerPairs::rebuild_table() {
    table_bits_ = 4;
    while ((size_t{1} << table_bits_) < 2 * entries_.size()) ++table_bits_;
    table_.assign(size_t{1} << table_bits_, Slot{});
    size_t mask = table_.size() - 1;
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const TriggerPair& pair = entries_[i].pair;
        size_t slot = slot_of(pair.first_id, pair.second_id);
        while (table_[slot].index != kEmpty) slot = (slot + 1) & mask;
        table_[slot] = {pair.first_id, pair.second_id, i};
    }
}

TriggerPairs::Changes TriggerPairs::update(const std::vector<TriggerPair>& now) {
    ++updates_;
    Changes changes;
    for (const TriggerPair& pair : now) {
        uint32_t index = find(pair);
        if (index != kEmpty) {
            entries_[index].seen = updates_;
            continue;
        }
        changes.began.push_back(pair);
    }
    // A pair listed twice begins once.
    std::sort(changes.began.begin(), changes.began.end());
    auto same = [](const TriggerPair& a, const TriggerPair& b) { return !(a < b) && !(b < a); };
    changes.began.erase(std::unique(changes.began.begin(), changes.began.end(), same), changes.began.end());
    kept_.clear();
    for (Entry& entry : entries_) {
        if (entry.seen == updates_)
            kept_.push_back(entry);
        else
            changes.ended.push_back(entry.pair);
    }
    if (!changes.began.empty() || !changes.ended.empty()) {
        for (const TriggerPair& pair : changes.began) kept_.push_back({pair, updates_});
        std::swap(entries_, kept_);
        rebuild_table();
    }
    std::sort(changes.ended.begin(), changes.ended.end());
    return changes;
}

}  // namespace astral::detail
