#pragma once
// The table's reply text, kept for at most `max_age_ms` so that reads, by far the most frequent request, cost
// no database round trip. This service's own changes to the table drop it at once; changes by other
// instances on the same database show within `max_age_ms`.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace astral::scores {

class TableCache {
public:
    explicit TableCache(std::int64_t max_age_ms) : max_age_ms_(max_age_ms) {}

    /// The cached text when it is fresh at `now_ms`, else what `read` gives (kept when it gives one).
    std::optional<std::string> get(std::int64_t now_ms,
                                   const std::function<std::optional<std::string>()>& read);
    void invalidate();

private:
    std::int64_t max_age_ms_;
    std::mutex mutex_;
    std::optional<std::string> text_;
    std::int64_t read_at_ms_ = 0;
    std::uint64_t generation_ = 0;  ///< counts invalidations, so a read that raced one is not kept
};

}  // namespace astral::scores
