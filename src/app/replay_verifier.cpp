/*
 * Plays a recorded game in a world of its own and reports what it reached. verify_replay_command
 * reads and decodes the wire text, refuses another build and calls play_replay, which parses the
 * script, sets up a world from replay_options and runs frames. A GameOverWatch looks at the game
 * manager after each frame and fills the outcome when the wanted game over comes. Limits on game
 * time and on frames end a replay that never gets there. Failures before the first frame come back
 * through the error string.
 */
#include "app/replay_verifier.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/build_identity.h"
#include "app/game_session.h"
#include "app/game_setup.h"
#include "app/headless_runner.h"
#include "engine/core/world.h"
#include "game/game_manager.h"

namespace astral {
namespace {

/// The most of a replay's wire form that is read: well above what the largest inflated text compresses to.
constexpr std::size_t MAX_WIRE_BYTES = MAX_REPLAY_TEXT_BYTES / 2;

constexpr int UNREADABLE_STATUS = 1;
constexpr int OTHER_BUILD_STATUS = 3;
constexpr int NO_GAME_OVER_STATUS = 4;

std::optional<std::string> read_wire(const std::string& path, std::string& error) {
    std::ifstream file;
    // Standard input is the default source, used for the path "-"; the file takes its place once
    // it has opened.
    std::istream* in = &std::cin;
    if (path != "-") {
        file.open(path, std::ios::binary);
        if (!file) {
            error = "cannot read the replay '" + path + "'";
            return std::nullopt;
        }
        in = &file;
    }
    // Room for one byte beyond the limit tells an input of exactly MAX_WIRE_BYTES, which is
    // accepted, from a longer one, which is refused.
    std::string wire(MAX_WIRE_BYTES + 1, '\0');
    in->read(wire.data(), static_cast<std::streamsize>(wire.size()));
    // A short input ends the read early; gcount gives what really came, and the unused zero bytes
    // are cut off.
    wire.resize(static_cast<std::size_t>(in->gcount()));
    if (wire.size() > MAX_WIRE_BYTES) {
        error = "the replay is larger than " + std::to_string(MAX_WIRE_BYTES) + " bytes";
        return std::nullopt;
    }
    while (!wire.empty() && (wire.back() == '\n' || wire.back() == '\r')) wire.pop_back();
    return wire;
}

// Starts from default options and copies just the content location from the caller, so the
// caller's other settings cannot change how the replay plays. Seed and frame rate must be those of
// the recording, or the same input would meet another game.
Options replay_options(const Replay& replay, const Options& options) {
    Options run;
    run.headless = true;
    run.offline = true;
    run.seed = replay.seed;
    run.fps = replay.fps;
    run.content_dir = options.content_dir;
    run.scene_file = options.scene_file;
    run.log_level = "off";
    return run;
}

/// Counts the game overs of a session (each time the game manager enters it) and keeps the first `wanted`'s.
class GameOverWatch {
public:
    explicit GameOverWatch(int wanted) : wanted_(wanted) {}

    /// After each frame; true once the wanted game over has come.
    bool reached(World& world, ReplayOutcome& outcome) {
        const GameManager* manager = world.find_component<GameManager>();
        bool over = manager && manager->isGameover();
        // Counts the step from not over to over, not the frames spent there. With wanted_ 2 and
        // frames no, yes, yes, no, yes, seen_ becomes 1 at the second frame and 2 at the fifth,
        // where score and galaxy are taken.
        if (over && !was_over_ && ++seen_ == wanted_) {
            outcome.game_over = true;
            outcome.score = manager->score();
            outcome.galaxy = manager->stage();
        }
        was_over_ = over;
        return outcome.game_over;
    }

private:
    int wanted_;
    int seen_ = 0;
    bool was_over_ = false;
};

}  // namespace

bool play_replay(const Replay& replay, const Options& options, ReplayOutcome& outcome, std::string& error) {
    std::vector<std::string> errors;
    // Parsed before the world is created, so a script that does not read costs no loading.
    std::optional<InputScript> script = parse_input_script(replay.script, errors);
    if (!script) {
        error = "the replay's script does not read: " + (errors.empty() ? std::string() : errors.front());
        return false;
    }
    Options run = replay_options(replay, options);
    std::unique_ptr<World> world = create_world(run, error);
    if (!world) return false;
    if (load_game(*world, run) != 0) {
        error = "the game's content did not load";
        return false;
    }
    std::unique_ptr<GameSession> session = GameSession::replay(*world, run, std::move(*script));
    // A bound of 10800 s at 60 frames a second gives a limit of 1296000 frames.
    double bound = options.seconds > 0 ? options.seconds : DEFAULT_REPLAY_BOUND_SECONDS;
    // Paused frames do not move game time on: they may take as many frames again, and no more.
    auto max_frames = static_cast<uint64_t>(2 * bound * run.fps);
    GameOverWatch watch(replay.game);
    outcome = {};
    // The limits are tested before a frame is run and the watch after it, so a game over in the
    // last permitted frame still counts.
    while (world->time_precise() < bound && world->frame_count() < max_frames && session->run_frame(true) &&
           !watch.reached(*world, outcome)) {
    }
    outcome.game_seconds = world->time_precise();
    return true;
}

int verify_replay_command(const Options& options, std::ostream& out, std::ostream& err) {
    std::string error;
    std::optional<std::string> wire = read_wire(options.verify_replay_file, error);
    std::optional<Replay> replay = wire ? decode_replay(*wire, error) : std::nullopt;
    if (!replay) {
        err << "astral: " << error << "\n";
        return UNREADABLE_STATUS;
    }
    std::string build = build_identity(options.content_dir);
    if (replay->build != build) {
        err << "astral: the replay comes from build " << replay->build << "; this is build " << build << "\n";
        return OTHER_BUILD_STATUS;
    }
    ReplayOutcome outcome;
    if (!play_replay(*replay, options, outcome, error)) {
        err << "astral: " << error << "\n";
        return UNREADABLE_STATUS;
    }
    out << "build: " << replay->build << "\nseed: " << replay->seed << "\ngame: " << replay->game
        << "\ngame_over: " << (outcome.game_over ? "yes" : "no") << "\nscore: " << outcome.score
        << "\ngalaxy: " << outcome.galaxy << "\ngame_seconds: " << outcome.game_seconds << "\n";
    return outcome.game_over ? 0 : NO_GAME_OVER_STATUS;
}

}  // namespace astral
