/*
 * Checks the limiter's sliding window and its memory use, with times passed in as plain
 * milliseconds so that no test has to wait.
 */
#include "rate_limiter.h"

#include <gtest/gtest.h>

namespace astral::scores {
namespace {

TEST(RateLimiter, CountsEachClientSeparately) {
    RateLimiter limiter(2, 1000);
    EXPECT_TRUE(limiter.admit("10.0.0.1", 0).allowed);
    EXPECT_TRUE(limiter.admit("10.0.0.1", 100).allowed);
    Admission refused = limiter.admit("10.0.0.1", 400);
    EXPECT_FALSE(refused.allowed);
    // The oldest attempt, at 0, leaves the 1000 ms window at 1000, which is 600 ms after 400.
    EXPECT_EQ(refused.retry_after_ms, 600);
    EXPECT_TRUE(limiter.admit("10.0.0.2", 400).allowed) << "another address has its own window";
    EXPECT_TRUE(limiter.admit("10.0.0.1", 1000).allowed) << "the attempt at 0 has left the window";
    EXPECT_FALSE(limiter.admit("10.0.0.1", 1099).allowed)
        << "refused attempts were not counted, 100 still is";
}

TEST(RateLimiter, ForgetsIdleClientsAsNewOnesArrive) {
    RateLimiter limiter(1, 1000);
    // Clients arrive 10 ms apart, so about 100 fall within one window.
    for (int i = 0; i < 5000; ++i) limiter.admit("client " + std::to_string(i), i * 10);
    EXPECT_LE(limiter.tracked_clients(), 1024u) << "clients idle for a whole window are dropped";
}

}  // namespace
}  // namespace astral::scores
