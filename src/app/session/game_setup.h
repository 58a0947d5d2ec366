#pragma once
// Setting up the world of a run: seed, log, component types, then the game itself. Content loading, sound and the
// online services plug in here, so that both front ends start the same game.

#include <memory>
#include <string>

#include "app/cli/command_line.h"

namespace astral {

class World;

/// A world seeded from the options, logging at their level, with every engine and game component type
/// registered; nullptr with `error` set when an option is wrong.
std::unique_ptr<World> create_world(const Options& options, std::string& error);
/// --headless, or implied by --render-audio.
bool runs_headless(const Options& options);
/// Chooses the sound backend, synthesizes the game's clips and builds the scene to play (the built-in drawing
/// benchmark with --bench-draw). Returns 0, or the process exit status after printing why the game cannot start.
int load_game(World& world, const Options& options);
/// --check-content or --dump-template: loads the content into a fresh world and reports on it. Returns the
/// process exit status.
int run_content_command(const Options& options);
/// After the run: writes what --render-audio asked for. Returns the process exit status.
int finish_game(World& world, const Options& options);

}  // namespace astral
