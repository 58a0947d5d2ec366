/*
 * Talks to the highscore service through routines that build a request, wait for the reply, log a
 * failure and answer through a callback. `SubmitPlayerData` stores the row id that
 * `SubmitHighscoreName` later sends, so the game must be reported before its name. `send` turns a
 * missing address or client into a failed reply, so the routines handle both cases on one path.
 */
#include "online/heroku_database.h"

#include <cassert>
#include <optional>

#include "engine/core/ref.h"
#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "online/scores_address.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(HerokuDatabase);

namespace {

/// Reads a text line by line; a line ends at LF, CR or CR LF, and a last line without an ending counts.
class LineReader {
public:
    // Only a view is kept, so the text must outlive the reader and the lines it returns.
    explicit LineReader(std::string_view text) : rest_(text) {}

    // An empty line is returned as an empty view; `nullopt` means that the text is used up.
    std::optional<std::string_view> next() {
        if (rest_.empty()) return std::nullopt;
        size_t end = rest_.find_first_of("\r\n");
        std::string_view line = rest_.substr(0, end);
        if (end == std::string_view::npos) {
            rest_ = {};
        } else {
            // CR LF is consumed as one ending. Taken as two, it would yield an extra empty line
            // and upset the alternation of names and scores.
            bool crlf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
            rest_.remove_prefix(end + (crlf ? 2 : 1));
        }
        return line;
    }

private:
    std::string_view rest_;
};

}  // namespace

HerokuDatabase::Request HerokuDatabase::send(std::string_view path, const std::vector<FormField>* form) {
    std::string base = world().settings().get(SCORES_URL_SETTING);
    HttpClient* http = world().http();
    if (base.empty()) return {failed_response("The highscore service is off: no address is set."), false};
    if (!http) return {failed_response("The highscore service is off: there is no HTTP client."), false};
    std::string url = base + std::string(path);
    return {form ? http->post_form(std::move(url), *form) : http->get(std::move(url)), true};
}

Routine HerokuDatabase::SubmitPlayerData(PlayerData data, std::function<void(int)> callback) {
    assert(callback && "SubmitPlayerData needs a callback");
    callback(BUSY_STATE);
    const std::vector<FormField> form = {
        {"score", format_int(data.Score)},           {"stage", format_int(data.Stage)},
        {"boltLevel", format_int(data.BoltLevel)},   {"sphereLevel", format_int(data.SphereLevel)},
        {"laserLevel", format_int(data.LaserLevel)},
    };
    Request request = send(SUBMIT_PLAYER_DATA_PATH, &form);
    // This component may be gone when the reply comes (the routine runs on the caller's component).
    Log& log = world().log();
    // The log and this reference are taken before the wait, because members must not be touched
    // afterwards unless the component still exists.
    Ref<HerokuDatabase> self = this;
    HttpResponse reply = co_await request.reply;
    if (!reply.ok()) {
        log.write(request.failure_level(LogLevel::warning), reply.error);
        callback(ERROR_STATE);
        co_return;
    }
    std::optional<int32_t> id = parse_int32(reply.body);
    if (!id) {
        log.error("Bad format: " + reply_excerpt(reply.body));
        callback(ERROR_STATE);
        co_return;
    }
    // The id is stored before the callback runs, so a name entry opened by the answer already
    // finds it. Any integer is passed on, including the negative `NOT_HIGHSCORE`.
    if (HerokuDatabase* database = self.get()) database->CurrentRowId = *id;
    callback(*id);
}

Routine HerokuDatabase::SubmitHighscoreName(std::string name, std::function<void(bool)> callback) {
    assert(callback && "SubmitHighscoreName needs a callback");
    callback(false);
    // The row id is read before the wait, so the name goes to the row known when the request
    // starts.
    const std::vector<FormField> form = {{"id", format_int(CurrentRowId)}, {"name", std::move(name)}};
    Request request = send(SUBMIT_HIGHSCORE_PATH, &form);
    Log& log = world().log();
    HttpResponse reply = co_await request.reply;
    if (!reply.ok()) log.write(request.failure_level(LogLevel::error), reply.error);
    // Reports the end even after a failure, since a caller polling for `true` would otherwise wait
    // forever.
    callback(true);
}

Routine HerokuDatabase::GetHighscoreData(ScoreList data, std::function<void(bool arrived)> done) {
    assert(data && "GetHighscoreData needs a list to fill");
    Request request = send(GET_HIGHSCORE_PATH, nullptr);
    Log& log = world().log();
    HttpResponse reply = co_await request.reply;
    if (!reply.ok()) {
        log.write(request.failure_level(LogLevel::error), reply.error);
        // The placeholder has no name and a score of 0. It is added before `done` runs, so a
        // callback that looks at the list finds one row even on failure.
        data->push_back({std::nullopt, 0});
        if (done) done(false);
        co_return;
    }
    for (NameScoreData& row : ExtractNameScoreData(reply.body, log)) data->push_back(std::move(row));
    if (done) done(true);
}

std::vector<NameScoreData> HerokuDatabase::ExtractNameScoreData(std::string_view text, Log& log) {
    std::vector<NameScoreData> rows;
    LineReader lines(text);
    // Takes two lines per turn. "Ann", "120", "Bob", "x" gives Ann with 120 and Bob with 0, plus a
    // logged error for "x".
    while (std::optional<std::string_view> name = lines.next()) {
        std::optional<std::string_view> score_line = lines.next();
        if (!score_line) {
            // A reply cut short after a name: the name has no score to show, so it is left out.
            log.error("Bad format: no score line after the name " + reply_excerpt(*name));
            break;
        }
        std::optional<int32_t> score = parse_int32(*score_line);
        if (!score) log.error("Bad format: " + reply_excerpt(*score_line));
        // A row with an unreadable score is kept, so the remaining rows hold their places in the
        // table.
        rows.push_back({std::string(*name), score.value_or(0)});
    }
    return rows;
}

}  // namespace astral
