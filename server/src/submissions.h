#pragma once
// The two things a game posts: the report of a finished game and the name for a game that made the table.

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

/// Reads fields "score" (0 or more), "stage" (1 or more) and the three levels (1 to 5).
FieldValue<GameReport> parse_game_report(const FormFields& fields);

/// Reads fields "id" and "name"; the name must pass `check_player_name` and is kept byte for byte.
FieldValue<NameSubmission> parse_name_submission(const FormFields& fields);

}  // namespace astral::scores
