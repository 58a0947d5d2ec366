#pragma once
// The final summary of a run: `key: value` lines on standard output, read by people, tests and soak scripts.
// Everything but wall_seconds is the same for the same seed and input.

#include <string>
#include <utility>
#include <vector>

namespace astral {

class World;

using Summary = std::vector<std::pair<std::string, std::string>>;

/// The game's own state as the player sees it: score, galaxy, lives, game over.
Summary game_summary(World& world);
/// The game's lines, then the visible screen, object counts, frames, time and log counts.
Summary make_summary(World& world, double wall_seconds);
/// One "key: value" line per entry.
std::string format_summary(const Summary& summary);

}  // namespace astral
