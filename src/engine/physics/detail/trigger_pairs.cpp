#include "engine/physics/detail/trigger_pairs.h"

#include <algorithm>
#include <iterator>

namespace astral::detail {

TriggerPairs::Changes TriggerPairs::update(std::vector<TriggerPair> now) {
    std::sort(now.begin(), now.end());
    Changes changes;
    std::set_difference(pairs_.begin(), pairs_.end(), now.begin(), now.end(), std::back_inserter(changes.ended));
    std::set_difference(now.begin(), now.end(), pairs_.begin(), pairs_.end(), std::back_inserter(changes.began));
    pairs_ = std::move(now);
    return changes;
}

}  // namespace astral::detail
