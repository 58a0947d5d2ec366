/*
 * Wraps the standard wall clock in a stateless callable, read at call time.
 */
#include "clock.h"

#include <chrono>

namespace astral::scores {

Clock system_clock() {
    return [] {
        auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        // The cast drops fractions: 1.9 ms gives 1.
        return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    };
}

}  // namespace astral::scores
