#pragma once
// The games and the table, kept in one SQLite file.
//
// Design note: one connection behind a mutex. Every operation is a few index look-ups, so serialising them
// costs far less than the HTTP work around them, and it keeps each report's rank and insert atomic. The file
// is in WAL mode with a busy time-out, so another process (a backup, the sqlite3 shell) can read or write it
// while the server runs; a WalCheckpointer keeps the log short. The schema carries its version in
// `PRAGMA user_version` and is brought up to date at open, inside one transaction.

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

class ScoreStore {
public:
    /// Opens or creates the database file and brings its schema up to date; nothing, with `error` set, when
    /// the file cannot be used. The table keeps the best `table_size` games.
    static std::unique_ptr<ScoreStore> open(const std::string& path, int table_size, std::string& error);

    /// Stores a finished game reported at `now_ms`; it makes the table when fewer than `table_size` stored
    /// games have a score at least as high (earlier games win ties). Nothing, with `error` set, on failure.
    std::optional<StoredGame> add_game(const GameReport& report, std::int64_t now_ms, std::string& error);

    /// Names game `id` if it made the table, has no name yet and was reported less than NAME_WINDOW_MS
    /// before `now_ms`; otherwise nothing changes.
    NameOutcome attach_name(std::int64_t id, std::string_view name, std::int64_t now_ms);

    /// The table, best first; nothing, with `error` set, on failure.
    std::optional<std::vector<TableRow>> table(std::string& error);

private:
    ScoreStore(SqliteConnection db, int table_size) : db_(std::move(db)), table_size_(table_size) {}
    bool prepare_statements(std::string& error);
    std::optional<StoredGame> insert_ranked(const GameReport& report, std::int64_t now_ms,
                                            std::string& error);
    /// Why the name update for `id` changed nothing.
    NameOutcome explain_refused_name(std::int64_t id);

    std::mutex mutex_;
    SqliteConnection db_;
    int table_size_;
    SqliteStatement begin_, commit_, rollback_;
    SqliteStatement count_at_least_, insert_game_, top_games_, attach_name_, find_game_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace astral::scores
