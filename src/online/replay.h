#pragma once
// A recorded game as it travels to the highscore service and back: the input script of the whole session
// (from the start of the program), with what is needed to play it again — the build that made it, the seed,
// the frame rate, and which game of the session it is. On the wire it is the text below compressed with zlib
// and written in URL-safe base64, so that a form field carries it without growing further:
//
//   # Astral Vanguard replay
//   # build 0.1-0123456789abcdef
//   # seed 9
//   # fps 60
//   # game 1
//   # answers 4,-1
//   <input script lines>
//
// The answers are those the service gave the session's earlier game reports (the next game's flow depends on
// them: name entry or the game-over panel), so that a replay meets the same service. The header lines are
// comments to the input script reader, so the decoded text also plays with
// `astral --headless --input FILE --seed N`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace astral {

struct Replay {
    std::string build;  ///< build identity of the game that played it
    uint64_t seed = 1;
    int fps = 60;
    int game = 1;              ///< the game of the session whose game over ends the replay, from 1
    std::vector<int> answers;  ///< the service's answers to the reports of the games before it, in order
    std::string script;        ///< the input script, from the start of the session
};

/// The setting that holds the running game's build identity (set by the front end at start).
inline constexpr std::string_view BUILD_SETTING = "build.id";

/// The setting that, "off", keeps the game's recordings from the highscore service (default on).
inline constexpr std::string_view REPLAYS_SEND_SETTING = "replays.send";

/// The most a decoded replay may hold; a larger one is refused before it is inflated any further.
inline constexpr std::size_t MAX_REPLAY_TEXT_BYTES = 16 * 1024 * 1024;

/// The header and the script as one text.
std::string replay_text(const Replay& replay);
/// Any text in the wire form: compressed and in URL-safe base64 without padding.
std::string pack_replay_text(const std::string& text);
/// The wire form of a replay: its replay_text packed.
std::string encode_replay(const Replay& replay);
/// Reads the wire form back; nullopt with `error` set when it is damaged, cut short, larger than
/// MAX_REPLAY_TEXT_BYTES once inflated, or lacks a header line.
std::optional<Replay> decode_replay(std::string_view wire, std::string& error);

}  // namespace astral
