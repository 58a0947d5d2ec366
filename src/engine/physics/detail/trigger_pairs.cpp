#include "engine/physics/detail/trigger_pairs.h"

#include <algorithm>
#include <functional>

namespace astral::detail {

size_t TriggerPairs::RegistrationsHash::operator()(const Registrations& r) const {
    return std::hash<uint64_t>{}(r.first_id * 0x9E3779B97F4A7C15ull ^ r.second_id);
}

TriggerPairs::Changes TriggerPairs::update(const std::vector<TriggerPair>& now) {
    ++updates_;
    Changes changes;
    for (const TriggerPair& pair : now) {
        auto [it, added] =
            pairs_.try_emplace(Registrations{pair.first_id, pair.second_id}, Entry{pair, updates_});
        if (added) changes.began.push_back(pair);
        else it->second.seen = updates_;
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.seen == updates_) {
            ++it;
            continue;
        }
        changes.ended.push_back(it->second.pair);
        it = pairs_.erase(it);
    }
    std::sort(changes.ended.begin(), changes.ended.end());
    std::sort(changes.began.begin(), changes.began.end());
    return changes;
}

}  // namespace astral::detail
