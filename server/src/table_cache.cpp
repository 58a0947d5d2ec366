/*
 * Serves a stored text while it is fresh and otherwise reads a new one with the lock released, so
 * a slow read blocks neither other callers nor `invalidate`; callers that miss together each do
 * their own read.
 */
#include "table_cache.h"

namespace astral::scores {

std::optional<std::string> TableCache::get(std::int64_t now_ms,
                                           const std::function<std::optional<std::string>()>& read) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        // A clock that stepped back makes the entry stale too.
        if (text_ && now_ms >= read_at_ms_ && now_ms - read_at_ms_ < max_age_ms_) return text_;
        generation = generation_;
    }
    std::optional<std::string> text = read();
    if (!text) return text;
    std::lock_guard lock(mutex_);
    // If `invalidate` moved the generation from 4 to 5 during the read, the text may predate the
    // change: this caller still gets it, but it is not kept.
    if (generation == generation_) {
        text_ = text;
        read_at_ms_ = now_ms;
    }
    return text;
}

void TableCache::invalidate() {
    std::lock_guard lock(mutex_);
    text_.reset();
    ++generation_;
}

}  // namespace astral::scores
