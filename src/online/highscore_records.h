#pragma once

#include <optional>
#include <string>

namespace astral {

/// One finished game, as reported to the highscore service.
struct PlayerData {
    int Score = 0;
    int Stage = 0;
    int BoltLevel = 0;
    int SphereLevel = 0;
    int LaserLevel = 0;
};

/// One row of the highscore table.
struct NameScoreData {
    std::optional<std::string> Name;
    int Score = 0;
};

}  // namespace astral
