#pragma once
// Ids for new games. The game's client reads an id as a 32-bit integer, so ids are drawn from [1, 2^31 - 1];
// they are random so that knowing one game's id tells nothing about another's (a name request carries only
// the id). A store retries with a fresh id when one is already taken.

#include <cstdint>
#include <functional>

namespace astral::scores {

inline constexpr std::int64_t MAX_GAME_ID = 0x7FFFFFFF;

/// Gives the next candidate id, in [1, MAX_GAME_ID]; may be called from several threads at once.
using GameIdSource = std::function<std::int64_t()>;

/// Unpredictable ids from the system's cryptographic random source.
GameIdSource random_game_ids();

}  // namespace astral::scores
