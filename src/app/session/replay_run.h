#pragma once
// A recorded game played again in a world of its own: fresh, seeded and paced as the recording says,
// headless, its input only the recording's script, its highscore service the recorded answers
// (ReplayedService). It ends at the game over that ends the recorded game, at a game-time bound, or when the
// script leaves the session with nothing more to do. The verifier runs one to its end at once; a watching
// player sees one a frame at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "app/cli/command_line.h"
#include "online/replay.h"

namespace astral {

class World;
class GameSession;

/// What a replay reached.
struct ReplayOutcome {
    bool game_over = false;  ///< its game over came within the bounds
    int score = 0;
    int galaxy = 0;
    double game_seconds = 0;
};

/// Game seconds a replay may run when the options do not say.
inline constexpr double DEFAULT_REPLAY_BOUND_SECONDS = 3 * 60 * 60;

class ReplayRun {
public:
    /// Sets up the replay with the content of `options.content_dir`, bounded by `options.seconds` of game
    /// time (DEFAULT_REPLAY_BOUND_SECONDS when 0); nothing, with `error` set, when the script does not read
    /// or the game cannot be set up.
    static std::unique_ptr<ReplayRun> start(const Replay& replay, const Options& options, std::string& error);
    ~ReplayRun();

    /// Runs one frame; false, running nothing, once the replay is over.
    bool step();
    /// Runs frames until the replay is over.
    void finish();
    const ReplayOutcome& outcome() const { return outcome_; }
    /// Shows `text` near the top of the replay's screen, under the score (whose game it is).
    void show_label(const std::string& text);
    World& world() { return *world_; }

private:
    ReplayRun() = default;
    /// After each frame: notes the game over that ends the recorded game.
    void watch_game_over();

    std::unique_ptr<World> world_;
    std::unique_ptr<GameSession> session_;
    int wanted_game_ = 1;
    int game_overs_ = 0;
    bool was_over_ = false;
    double bound_seconds_ = DEFAULT_REPLAY_BOUND_SECONDS;
    uint64_t max_frames_ = 0;
    bool over_ = false;
    ReplayOutcome outcome_;
};

}  // namespace astral
