#pragma once
// Playing a recorded game through: in a fresh world of this build's content, headless, with no highscore
// service and no file beyond the content, with the replay's seed and frame rate, until the game over that ends
// its game. The score service runs `astral --verify-replay -` in a limited process of its own to check a
// reported game; the same run tells a test what a replay reaches.

#include <iosfwd>
#include <string>

#include "app/command_line.h"
#include "online/replay.h"

namespace astral {

/// What a replay reached.
struct ReplayOutcome {
    bool game_over = false;  ///< its game over came within the game-time bound
    int score = 0;
    int galaxy = 0;
    double game_seconds = 0;
};

/// Game seconds a verification may run when --seconds does not say.
inline constexpr double DEFAULT_REPLAY_BOUND_SECONDS = 3 * 60 * 60;

/// Plays `replay` with the content of `options.content_dir` for at most `options.seconds` of game time
/// (DEFAULT_REPLAY_BOUND_SECONDS when 0). False, with `error` set, when the game cannot be set up or the script
/// does not read.
bool play_replay(const Replay& replay, const Options& options, ReplayOutcome& outcome, std::string& error);

/// `--verify-replay FILE`: reads the wire form, refuses a replay of another build, plays it and prints `build`,
/// `seed`, `game`, `game_over`, `score`, `galaxy` and `game_seconds` lines. Exit status 0 when its game over
/// came, 4 when it did not within the bound, 3 for another build, 1 for an unreadable or damaged replay.
int verify_replay_command(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace astral
