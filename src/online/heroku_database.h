#pragma once
// The game's client of the online highscore service: report a finished game, attach a name to it, fetch the
// table. Each request is a routine the caller starts on a component of its choice; its first step (the busy
// callback) runs at once, the rest when the reply has arrived. Without an HTTP client or a service address
// the requests fail at once, as a failed request does, so that nothing waits for a service that is not there.
// A game that made the table is followed by its recording, when the front end records one, so that the
// service can verify it and others can watch it.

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
#include "online/replay.h"

namespace astral {

using ScoreList = std::shared_ptr<std::vector<NameScoreData>>;
/// The recording of the session so far (its `game` is filled in by the client), or nothing when there is
/// none.
using ReplaySource = std::function<std::optional<Replay>()>;

class HerokuDatabase : public Component {
    ASTRAL_COMPONENT(HerokuDatabase, Component)
public:
    static constexpr int NOT_HIGHSCORE = -1;
    static constexpr int ERROR_STATE = -2;
    static constexpr int BUSY_STATE = -3;

    /// Calls back BUSY_STATE at once, later ERROR_STATE or the service's integer answer. When the game made
    /// the table and a replay source is set, its recording is sent after the callback; a failure there is one
    /// log line and changes nothing else.
    Routine SubmitPlayerData(PlayerData data, std::function<void(int)> callback);
    /// Calls back false at once and true when the request has ended, with or without success.
    Routine SubmitHighscoreName(std::string name, std::function<void(bool)> callback);
    /// Appends the table's rows to `data`, or one placeholder row on failure; then calls `done` (if set) with
    /// whether the table arrived, so that a screen can say "offline" or "no scores yet".
    Routine GetHighscoreData(ScoreList data, std::function<void(bool arrived)> done = nullptr);

    /// Calls back the recording of the table's row `rank` (from 1), or nothing when it cannot be had.
    Routine GetReplay(int rank, std::function<void(std::optional<Replay>)> callback);

    int currentRowId() const { return CurrentRowId; }
    /// Where the recordings of reported games come from; none by default.
    void setReplaySource(ReplaySource source) { replaySource = std::move(source); }

private:
    static constexpr std::string_view SUBMIT_PLAYER_DATA_PATH = "/SubmitPlayerData.php";
    static constexpr std::string_view SUBMIT_HIGHSCORE_PATH = "/SubmitHighscore.php";
    static constexpr std::string_view GET_HIGHSCORE_PATH = "/GetHighscore.php";
    static constexpr std::string_view SUBMIT_REPLAY_PATH = "/SubmitReplay.php";
    static constexpr std::string_view GET_REPLAY_PATH = "/GetReplay.php";

    /// A request on its way, or one that failed at once because the service is off.
    struct Request {
        Pending<HttpResponse> reply;
        bool online;
        /// How a failure is logged: at `level` when it came from the service, as information when it is off.
        LogLevel failure_level(LogLevel level) const { return online ? level : LogLevel::info; }
    };
    /// A form post when `form` is given, a GET otherwise (with `query` when given), to the service's base
    /// address followed by `path`.
    Request send(std::string_view path, const std::vector<FormField>* form,
                 const std::vector<FormField>* query = nullptr);
    /// The rows of a table reply: name lines and score lines, alternating.
    static std::vector<NameScoreData> ExtractNameScoreData(std::string_view text, Log& log);

    /// Sends the recording of the game reported as row `id`.
    Routine sendReplay(int id, Replay replay);

    int CurrentRowId = 0;
    int _gamesReported = 0;
    std::vector<int> _reportAnswers;  ///< what each game report of the session came back with
    ReplaySource replaySource;
};

}  // namespace astral
