/*
 * Keeps each client's admitted times in order of arrival under one mutex, dropping expired ones
 * from the front before counting the rest.
 */
#include "rate_limiter.h"

#include <algorithm>

namespace astral::scores {

Admission RateLimiter::admit(const std::string& client, std::int64_t now_ms) {
    std::lock_guard lock(mutex_);
    std::deque<std::int64_t>& times = attempts_[client];
    while (!times.empty() && times.front() <= now_ms - window_ms_) times.pop_front();
    if (times.size() >= limit_) return {false, times.front() + window_ms_ - now_ms};
    times.push_back(now_ms);
    if (attempts_.size() >= sweep_at_size_) forget_idle_clients(now_ms);
    return {true, 0};
}

std::size_t RateLimiter::tracked_clients() {
    std::lock_guard lock(mutex_);
    return attempts_.size();
}

void RateLimiter::forget_idle_clients(std::int64_t now_ms) {
    // back() needs a non-empty deque, which admit() ensures: it either pushes a time or refuses
    // with at least one left, the limit being positive.
    std::erase_if(attempts_, [&](const auto& entry) { return entry.second.back() <= now_ms - window_ms_; });
    sweep_at_size_ = std::max(MIN_SWEEP_SIZE, 2 * attempts_.size());
}

}  // namespace astral::scores
