/*
 * Checks a recorded game by playing it again. The command reads the wire text, decodes it,
 * compares its build with the one computed from the local content, hands the replay to a ReplayRun
 * and prints the outcome. A step that fails leaves its text in the shared error string and ends
 * the command before the steps that depend on it. Results go to out and messages to err, so a
 * caller can read the two apart.
 */
#include "app/headless/replay_verifier.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "app/session/build_identity.h"

namespace astral {
namespace {

/// The most of a replay's wire form that is read: well above what the largest inflated text compresses to.
constexpr std::size_t MAX_WIRE_BYTES = MAX_REPLAY_TEXT_BYTES / 2;

constexpr int UNREADABLE_STATUS = 1;
constexpr int OTHER_BUILD_STATUS = 3;
constexpr int NO_GAME_OVER_STATUS = 4;

std::optional<std::string> read_wire(const std::string& path, std::string& error) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        file.open(path, std::ios::binary);
        if (!file) {
            error = "cannot read the replay '" + path + "'";
            return std::nullopt;
        }
        in = &file;
    }
    // One byte more than the limit is asked for: an input of exactly MAX_WIRE_BYTES passes, and a
    // longer one shows itself without being read to its end.
    std::string wire(MAX_WIRE_BYTES + 1, '\0');
    in->read(wire.data(), static_cast<std::streamsize>(wire.size()));
    wire.resize(static_cast<std::size_t>(in->gcount()));
    if (wire.size() > MAX_WIRE_BYTES) {
        error = "the replay is larger than " + std::to_string(MAX_WIRE_BYTES) + " bytes";
        return std::nullopt;
    }
    while (!wire.empty() && (wire.back() == '\n' || wire.back() == '\r')) wire.pop_back();
    return wire;
}

}  // namespace

// The outcome is assigned after the run has finished; when the start fails, it keeps the caller's
// values.
bool play_replay(const Replay& replay, const Options& options, ReplayOutcome& outcome, std::string& error) {
    std::unique_ptr<ReplayRun> run = ReplayRun::start(replay, options, error);
    if (!run) return false;
    run->finish();
    outcome = run->outcome();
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
    // Compared before playing, since other code or content could take the same input to another
    // score.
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
