#pragma once
// The desktop and phone front end: an SDL2 window (portrait 540 × 960 by default, resizable, F11 for full
// screen), the keyboard, mouse and fingers mapped onto the input model, and the scene and UI drawn after every
// frame. Game frames are a fixed 1/fps of real time each, paced to the clock (at the display's rate with vsync),
// so that a recorded session replays headless to the same outcome.

#include <functional>

namespace astral {

class World;
class GameSession;
struct Options;

/// What the program does once the front end has ended: takes the front end's exit status, returns the
/// program's.
using FinishRun = std::function<int(int status)>;

/// Runs until the window closes or the session ends; with --screenshot saves a PNG after --frames frames, with
/// --bench-draw prints frame times. Then calls `finish_run` and returns its status. In the browser the frames
/// run from the page's animation callback: this call does not return, and the program ends after
/// `finish_run`.
int run_desktop(World& world, GameSession& session, const Options& options, const FinishRun& finish_run);

}  // namespace astral
