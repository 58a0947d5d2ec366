#pragma once
// The service's wall clock, injected so that tests can step time.

#include <cstdint>
#include <functional>

namespace astral::scores {

/// Milliseconds since the Unix epoch.
using Clock = std::function<std::int64_t()>;

/// The system's real-time clock.
Clock system_clock();

}  // namespace astral::scores
