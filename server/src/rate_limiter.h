#pragma once
// A sliding-window limit per client: at most `limit` admitted attempts in any `window_ms`. Refused attempts
// are not counted, so a client that keeps trying is served again as soon as its oldest attempt ages out.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace astral::scores {

struct Admission {
    bool allowed = true;
    std::int64_t retry_after_ms =
        0;  ///< when refused: time until the oldest counted attempt leaves the window
};

class RateLimiter {
public:
    RateLimiter(std::size_t limit, std::int64_t window_ms) : limit_(limit), window_ms_(window_ms) {
        assert(limit > 0 && window_ms > 0);
    }

    /// Counts an attempt by `client` at `now_ms` if it fits in the window. Thread-safe.
    Admission admit(const std::string& client, std::int64_t now_ms);

    /// Clients with attempts still in the window (idle clients are forgotten as the map grows).
    std::size_t tracked_clients();

private:
    void forget_idle_clients(std::int64_t now_ms);

    std::size_t limit_;
    std::int64_t window_ms_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<std::int64_t>> attempts_;
    std::size_t sweep_at_size_ = MIN_SWEEP_SIZE;
    static constexpr std::size_t MIN_SWEEP_SIZE = 1024;
};

}  // namespace astral::scores
