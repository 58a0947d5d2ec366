#pragma once
// The headless runner: no window, frames of 1/fps back to back, deterministic for a seed and an input script.

namespace astral {

class GameSession;

/// Runs frames until the session ends; returns the process exit status.
int run_headless(GameSession& session);

}  // namespace astral
