#include "engine/physics/detail/trigger_pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace astral::detail {
namespace {

using Key = std::pair<uint64_t, uint64_t>;

TriggerPair pair_of(Key key) {
    TriggerPair pair;
    pair.first_order = pair.first_id = key.first;
    pair.second_order = pair.second_id = key.second;
    return pair;
}

std::vector<Key> keys_of(const std::vector<TriggerPair>& pairs) {
    std::vector<Key> out;
    for (const TriggerPair& p : pairs) out.emplace_back(p.first_id, p.second_id);
    return out;
}

// Steps of random churn (a crowd coming, staying, going, and coming back as new registrations) against a
// plain set: what began and ended at each step, in order, and how many are held.
TEST(TriggerPairs, ChangesFollowAPlainSetThroughChurn) {
    std::mt19937 random(7);
    TriggerPairs pairs;
    std::set<Key> held;
    for (int step = 0; step < 400; ++step) {
        // The crowd grows for a while, then thins out to nothing, so that the table grows and shrinks.
        int wanted = step < 200 ? 20 * step : 20 * (400 - step) - 20;
        std::uniform_int_distribution<uint64_t> id(1, static_cast<uint64_t>(wanted) / 4 + 2);
        std::set<Key> now;
        for (const Key& key : held) {
            if (random() % 10 != 0 && static_cast<int>(now.size()) < wanted) now.insert(key);
        }
        while (static_cast<int>(now.size()) < wanted) {
            uint64_t a = id(random), b = id(random) + 1000000;
            now.insert({a, b});
        }
        std::vector<TriggerPair> listed;
        for (const Key& key : now) listed.push_back(pair_of(key));
        if (!listed.empty()) listed.push_back(listed.front());  // a pair listed twice counts once
        std::shuffle(listed.begin(), listed.end(), random);

        TriggerPairs::Changes changes = pairs.update(listed);

        std::vector<Key> began, ended;
        std::set_difference(now.begin(), now.end(), held.begin(), held.end(), std::back_inserter(began));
        std::set_difference(held.begin(), held.end(), now.begin(), now.end(), std::back_inserter(ended));
        ASSERT_EQ(keys_of(changes.began), began) << "step " << step;
        ASSERT_EQ(keys_of(changes.ended), ended) << "step " << step;
        ASSERT_EQ(pairs.size(), now.size()) << "step " << step;
        held = std::move(now);
    }
    EXPECT_EQ(pairs.size(), 0u);
}

}  // namespace
}  // namespace astral::detail
