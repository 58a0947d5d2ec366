#pragma once
// The three things a game posts: the report of a finished game, the name for a game that made the table, and
// the recording of that game.

#include <cstddef>
#include <cstdint>
#include <string>

#include "form_fields.h"

namespace astral::scores {

struct GameReport {
    std::int32_t score = 0;
    std::int32_t stage = 1;
    std::int32_t boltLevel = 1;
    std::int32_t sphereLevel = 1;
    std::int32_t laserLevel = 1;
};

struct NameSubmission {
    std::int64_t id = 0;
    std::string name;
};

struct ReplaySubmission {
    std::int64_t id = 0;
    std::string seed;       ///< decimal, as the game sent it (compared as text with what the replay says)
    std::string build;      ///< the game's build identity
    std::string recording;  ///< URL-safe base64, stored as sent
};

/// Reads fields "score" (0 or more), "stage" (1 or more) and the three levels (1 to 5).
FieldValue<GameReport> parse_game_report(const FormFields& fields);

/// Reads fields "id" and "name"; the name must pass `check_player_name` and is kept byte for byte.
FieldValue<NameSubmission> parse_name_submission(const FormFields& fields);
/// Reads fields "id", "seed" (up to 20 decimal digits), "build" (1 to 64 letters, digits and ".+-_") and
/// "recording" (1 to `max_recording_bytes` characters of URL-safe base64).
FieldValue<ReplaySubmission> parse_replay_submission(const FormFields& fields,
                                                     std::size_t max_recording_bytes);

}  // namespace astral::scores
