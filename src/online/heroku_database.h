#pragma once
// The game's client of the online highscore service: report a finished game, attach a name to it, fetch the
// table. Each request is a routine the caller starts on a component of its choice.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/type_info.h"
#include "online/highscore_records.h"

namespace astral {

using ScoreList = std::shared_ptr<std::vector<NameScoreData>>;

class HerokuDatabase : public Component {
    ASTRAL_COMPONENT(HerokuDatabase, Component)
public:
    static constexpr int NOT_HIGHSCORE = -1;
    static constexpr int ERROR_STATE = -2;
    static constexpr int BUSY_STATE = -3;

    /// Calls back BUSY_STATE at once, later ERROR_STATE or the service's integer answer.
    Routine SubmitPlayerData(PlayerData data, std::function<void(int)> callback);
    /// Calls back false at once and true when the request has ended, with or without success.
    Routine SubmitHighscoreName(std::string name, std::function<void(bool)> callback);
    /// Appends the table's rows to `data`, or one placeholder row on failure.
    Routine GetHighscoreData(ScoreList data);

    int currentRowId() const { return CurrentRowId; }

private:
    int CurrentRowId = 0;
};

}  // namespace astral
