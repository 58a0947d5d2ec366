#pragma once
// The headless runner: no window, frames of 1/fps back to back, deterministic for a seed and an input script
// (a reply of the highscore service arrives in the frame after its request).

namespace astral {

class GameSession;
class World;

/// Headless frames run far ahead of real time, so a reply would land after however many frames the network took.
/// Waiting after each frame for the requests under way (each ends at its time-out at the latest) makes every reply
/// arrive in the frame after its request, the same in every run.
void await_replies(World& world);
/// Runs frames until the session ends, awaiting the replies after each; returns the process exit status.
int run_headless(World& world, GameSession& session);

}  // namespace astral
