#pragma once
// `astral --verify-replay FILE`: a recorded game played through (replay_run.h) with no highscore service and
// no file beyond its input and the content. The score service runs `astral --verify-replay -` in a limited
// process of its own to check a reported game.

#include <iosfwd>
#include <string>

#include "app/cli/command_line.h"
#include "app/session/replay_run.h"

namespace astral {

/// Plays `replay` to its end (see ReplayRun::start for the options used). False, with `error` set, when the
/// game cannot be set up or the script does not read.
bool play_replay(const Replay& replay, const Options& options, ReplayOutcome& outcome, std::string& error);

/// `--verify-replay FILE`: reads the wire form, refuses a replay of another build, plays it and prints
/// `build`, `seed`, `game`, `game_over`, `score`, `galaxy` and `game_seconds` lines. Exit status 0 when its
/// game over came, 4 when it did not within the bound, 3 for another build, 1 for an unreadable or damaged
/// replay.
int verify_replay_command(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace astral
