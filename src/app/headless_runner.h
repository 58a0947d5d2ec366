#pragma once
// The headless runner: no window, frames of 1/fps back to back, deterministic for a seed and an input script
// (a reply of the highscore service arrives in the frame after its request).

namespace astral {

class GameSession;
class World;

/// Runs frames until the session ends; returns the process exit status.
int run_headless(World& world, GameSession& session);

}  // namespace astral
