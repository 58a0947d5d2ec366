#pragma once
// The games and the table, kept in one SQLite file: the store for one machine.
//
// Design note: one connection behind a mutex. Every operation is a few index look-ups, so serialising them
// costs far less than the HTTP work around them, and it keeps each report's rank and insert atomic. The file
// is in WAL mode with a busy time-out, so another process (a backup, the sqlite3 shell) can read or write it
// while the server runs; a WalCheckpointer keeps the log short. The schema carries its version in
// `PRAGMA user_version` and is brought up to date at open, inside one transaction. Attempt limits are kept in
// memory: only one service uses the file.

#include <map>

#include "score_store.h"
#include "sqlite_handle.h"
#include "wal_checkpointer.h"

namespace astral::scores {

class SqliteScoreStore : public ScoreStore {
public:
    /// Opens or creates the database file `config.location`; nothing, with `error` set, when it cannot be
    /// used.
    static std::unique_ptr<SqliteScoreStore> open(const StoreConfig& config, std::string& error);

    std::optional<StoredGame> add_game(const GameReport& report, std::int64_t now_ms,
                                       std::string& error) override;
    NameOutcome attach_name(std::int64_t id, std::string_view name, std::int64_t now_ms) override;
    std::optional<std::vector<TableRow>> table(std::string& error) override;
    Admission admit(const AttemptLimit& limit, const std::string& client, std::int64_t now_ms) override;

private:
    SqliteScoreStore(SqliteConnection db, const StoreConfig& config)
        : db_(std::move(db)), table_size_(config.table_size), ids_(config.ids) {}
    bool prepare_statements(std::string& error);
    std::optional<StoredGame> insert_ranked(const GameReport& report, std::int64_t now_ms,
                                            std::string& error);
    /// Inserts the game under a fresh id; nothing, with `error` set, on failure.
    std::optional<std::int64_t> insert_with_fresh_id(const GameReport& report, std::int64_t now_ms,
                                                     bool made_table, std::string& error);
    /// Why the name update for `id` changed nothing.
    NameOutcome explain_refused_name(std::int64_t id);

    std::mutex mutex_;
    SqliteConnection db_;
    int table_size_;
    GameIdSource ids_;
    SqliteStatement begin_, commit_, rollback_;
    SqliteStatement count_at_least_, insert_game_, top_games_, attach_name_, find_game_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    std::mutex limits_mutex_;
    std::map<std::string, RateLimiter> limiters_;
};

}  // namespace astral::scores
