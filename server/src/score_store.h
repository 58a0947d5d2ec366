#pragma once
// The games and the table, kept in one SQLite file.
//
// Design note: one connection behind a mutex. Every operation is a few index look-ups, so serialising them
// costs far less than the HTTP work around them, and it keeps each report's rank and insert atomic. The file
// is in WAL mode with a busy time-out, so another process (a backup, the sqlite3 shell) can read or write it
// while the server runs; a WalCheckpointer keeps the log short. The schema carries its version in
// `PRAGMA user_version` and is brought up to date at open, inside one transaction.
//
// Replays: a game that made the table may be followed by its recording, once, within a window. With
// verification on, only verified games are shown and only they count for the rank a new game is measured
// against, so an unverified score never takes a place from a played one.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite_handle.h"
#include "submissions.h"
#include "wal_checkpointer.h"

namespace astral::scores {

/// How long after its report a game that made the table may still be given a name.
inline constexpr std::int64_t NAME_WINDOW_MS = 10 * 60 * 1000;

struct TableRow {
    std::optional<std::string> name;  ///< none until the player gave one
    std::int32_t score = 0;
};

struct StoredGame {
    std::int64_t id = 0;
    bool made_table = false;
};

enum class NameOutcome { attached, unknown_game, not_in_table, already_named, window_closed, storage_failed };

enum class ReplayOutcome { stored, unknown_game, not_in_table, already_sent, window_closed, storage_failed };

/// Where a game stands with its replay (stored as these numbers).
enum class Verification {
    awaiting = 0,       ///< no replay yet, or one waiting for a verifier
    verified = 1,       ///< its replay reached the reported score and galaxy
    disagreed = 2,      ///< its replay reached something else, or is not a replay of that game
    unknown_build = 3,  ///< its replay comes from a build this service does not have
    unverifiable = 4,   ///< its replay was damaged, ran out of time or never reached its game over
    checking = 5,       ///< a verifier has it now
};

/// A replay handed to a verifier, with what its game reported.
struct PendingReplay {
    std::int64_t game_id = 0;
    std::int32_t score = 0;
    std::int32_t stage = 0;
    std::string seed;
    std::string build;
    std::string recording;
};

/// How the table is chosen.
struct TableRules {
    int size = 10;
    bool verified_only = false;  ///< only verified games are shown and ranked against
};

class ScoreStore {
public:
    /// Opens or creates the database file and brings its schema up to date; nothing, with `error` set, when
    /// the file cannot be used. The table keeps the best `rules.size` games. Replays a verifier had when the
    /// service stopped wait again.
    static std::unique_ptr<ScoreStore> open(const std::string& path, TableRules rules, std::string& error);

    /// Stores a finished game reported at `now_ms`; it makes the table when fewer than `rules.size` stored
    /// games (verified ones, when only those count) have a score at least as high (earlier games win ties).
    /// Nothing, with `error` set, on failure.
    std::optional<StoredGame> add_game(const GameReport& report, std::int64_t now_ms, std::string& error);

    /// Names game `id` if it made the table, has no name yet and was reported less than NAME_WINDOW_MS
    /// before `now_ms`; otherwise nothing changes.
    NameOutcome attach_name(std::int64_t id, std::string_view name, std::int64_t now_ms);

    /// The table, best first; nothing, with `error` set, on failure.
    std::optional<std::vector<TableRow>> table(std::string& error);

    /// Keeps the replay of a game that made the table and has none yet, if it comes within `window_ms` of the
    /// game's report, and puts the game in the state `verification` (a replay no verifier can take is not
    /// left awaiting one, not even for a moment).
    ReplayOutcome add_replay(const ReplaySubmission& replay, std::int64_t now_ms, std::int64_t window_ms,
                             Verification verification = Verification::awaiting);
    /// The oldest replay awaiting a verifier, now marked `checking`; nothing when there is none.
    std::optional<PendingReplay> take_pending_replay();
    void set_verification(std::int64_t game_id, Verification verification);
    Verification verification(std::int64_t game_id);
    /// The recording of the table's row `rank` (from 1); nothing when there is no such row or it has none.
    std::optional<std::string> replay_at_rank(int rank, std::string& error);

private:
    ScoreStore(SqliteConnection db, TableRules rules) : db_(std::move(db)), rules_(rules) {}
    bool prepare_statements(std::string& error);
    ReplayOutcome insert_replay(const ReplaySubmission& replay, std::int64_t now_ms, std::int64_t window_ms,
                                Verification verification);
    std::optional<StoredGame> insert_ranked(const GameReport& report, std::int64_t now_ms,
                                            std::string& error);
    /// Why the name update for `id` changed nothing.
    NameOutcome explain_refused_name(std::int64_t id);

    std::mutex mutex_;
    SqliteConnection db_;
    TableRules rules_;
    SqliteStatement begin_, commit_, rollback_;
    SqliteStatement count_at_least_, insert_game_, top_games_, attach_name_, find_game_;
    SqliteStatement insert_replay_, next_pending_, set_verification_, get_verification_, replay_at_rank_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace astral::scores
