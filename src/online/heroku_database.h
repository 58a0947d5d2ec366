#pragma once
// The game's client of the online highscore service: report a finished game, attach a name to it, fetch the
// table. Each request is a routine the caller starts on a component of its choice; its first step (the busy
// callback) runs at once, the rest when the reply has arrived. Without an HTTP client or a service address
// the requests fail at once, as a failed request does, so that nothing waits for a service that is not there.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/type_info.h"
#include "engine/net/http_client.h"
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
    /// Appends the table's rows to `data`, or one placeholder row on failure; then calls `done` (if set) with
    /// whether the table arrived, so that a screen can say "offline" or "no scores yet".
    Routine GetHighscoreData(ScoreList data, std::function<void(bool arrived)> done = nullptr);

    int currentRowId() const { return CurrentRowId; }

private:
    static constexpr std::string_view SUBMIT_PLAYER_DATA_PATH = "/SubmitPlayerData.php";
    static constexpr std::string_view SUBMIT_HIGHSCORE_PATH = "/SubmitHighscore.php";
    static constexpr std::string_view GET_HIGHSCORE_PATH = "/GetHighscore.php";

    /// A request on its way, or one that failed at once because the service is off.
    struct Request {
        Pending<HttpResponse> reply;
        bool online;
        /// How a failure is logged: at `level` when it came from the service, as information when it is off.
        LogLevel failure_level(LogLevel level) const { return online ? level : LogLevel::info; }
    };
    /// A form post when `form` is given, a GET otherwise, to the service's base address followed by `path`.
    Request send(std::string_view path, const std::vector<FormField>* form);
    /// The rows of a table reply: name lines and score lines, alternating.
    static std::vector<NameScoreData> ExtractNameScoreData(std::string_view text, Log& log);

    int CurrentRowId = 0;
};

}  // namespace astral
