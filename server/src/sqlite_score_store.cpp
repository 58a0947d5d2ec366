#include "sqlite_score_store.h"

#include <array>

namespace astral::scores {
namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr std::chrono::milliseconds CHECKPOINT_INTERVAL{1000};
/// The log is cut back to this size whenever it restarts; past it, a checkpoint waits for the writers.
constexpr std::int64_t WAL_SIZE_LIMIT_BYTES = 16 * 1024 * 1024;
/// SQLite's default page size, which this schema keeps; a log frame is a page and a small header.
constexpr std::int64_t WAL_PAGE_BYTES = 4096;

// Each entry brings the schema from version i to i + 1. Entries are only ever appended.
constexpr std::array<std::string_view, 2> MIGRATIONS = {
    "CREATE TABLE games ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  score INTEGER NOT NULL,"
    "  stage INTEGER NOT NULL,"
    "  bolt_level INTEGER NOT NULL,"
    "  sphere_level INTEGER NOT NULL,"
    "  laser_level INTEGER NOT NULL,"
    "  reported_at_ms INTEGER NOT NULL,"
    "  made_table INTEGER NOT NULL,"
    "  name TEXT,"
    "  named_at_ms INTEGER);"
    "CREATE INDEX games_by_rank ON games (score DESC, id);",
    // Ids became random: the order of arrival, which settles ties, moves to a column of its own.
    "ALTER TABLE games ADD COLUMN arrival INTEGER;"
    "UPDATE games SET arrival = id;"
    "DROP INDEX games_by_rank;"
    "CREATE INDEX games_by_rank ON games (score DESC, arrival);"
    "CREATE UNIQUE INDEX games_by_arrival ON games (arrival);",
};

constexpr int MAX_ID_ATTEMPTS = 16;

bool read_schema_version(SqliteConnection& db, std::int64_t& version, std::string& error) {
    SqliteStatement statement = db.prepare("PRAGMA user_version", error);
    if (!statement) return false;
    if (!statement.next_row()) {
        error = statement.error();
        return false;
    }
    version = statement.column_int(0);
    return true;
}

bool apply_migrations(SqliteConnection& db, std::string& error) {
    std::int64_t version = 0;
    if (!read_schema_version(db, version, error)) return false;
    if (version > static_cast<std::int64_t>(MIGRATIONS.size())) {
        error = "the database has schema version " + std::to_string(version) + ", newer than this server's " +
                std::to_string(MIGRATIONS.size());
        return false;
    }
    for (auto step = static_cast<std::size_t>(version); step < MIGRATIONS.size(); ++step) {
        // The version is our own number: PRAGMA takes no bound parameters.
        if (!db.execute(MIGRATIONS[step], error) ||
            !db.execute("PRAGMA user_version = " + std::to_string(step + 1), error))
            return false;
    }
    return true;
}

/// Brings the schema up to date in one transaction, so two servers starting on one new file cannot race.
bool migrate(SqliteConnection& db, std::string& error) {
    if (!db.execute("BEGIN IMMEDIATE", error)) return false;
    if (apply_migrations(db, error)) return db.execute("COMMIT", error);
    std::string ignored;
    db.execute("ROLLBACK", ignored);
    return false;
}

bool use_write_ahead_log(SqliteConnection& db, std::string& error) {
    SqliteStatement statement = db.prepare("PRAGMA journal_mode = WAL", error);
    if (!statement) return false;
    if (!statement.next_row() || statement.column_text(0) != "wal") {
        error = "cannot switch to WAL mode " + statement.error();
        return false;
    }
    statement.reset();
    // In WAL mode NORMAL keeps every committed game through a crash of the server; only a power loss can
    // drop the last commits. Checkpoints are left to the WalCheckpointer.
    return db.execute("PRAGMA synchronous = NORMAL", error) &&
           db.execute("PRAGMA wal_autocheckpoint = 0", error) &&
           db.execute("PRAGMA journal_size_limit = " + std::to_string(WAL_SIZE_LIMIT_BYTES), error);
}

}  // namespace

std::unique_ptr<SqliteScoreStore> SqliteScoreStore::open(const StoreConfig& config, std::string& error) {
    const std::string& path = config.location;
    SqliteConnection db = SqliteConnection::open(path, error);
    if (!db) return nullptr;
    db.set_busy_timeout_ms(BUSY_TIMEOUT_MS);
    std::string failure;
    if (!use_write_ahead_log(db, failure) || !migrate(db, failure)) {
        error = "database '" + path + "': " + failure;
        return nullptr;
    }
    std::unique_ptr<SqliteScoreStore> store(new SqliteScoreStore(std::move(db), config));
    if (!store->prepare_statements(failure) ||
        !(store->checkpointer_ =
              WalCheckpointer::start(path, {CHECKPOINT_INTERVAL, WAL_SIZE_LIMIT_BYTES}, failure))) {
        error = "database '" + path + "': " + failure;
        return nullptr;
    }
    // Under a stream of writes the log would grow by a second's worth before the next timed checkpoint.
    store->db_.on_commit([checkpointer = store->checkpointer_.get()](int wal_pages) {
        if (static_cast<std::int64_t>(wal_pages) * WAL_PAGE_BYTES > WAL_SIZE_LIMIT_BYTES)
            checkpointer->urge();
    });
    return store;
}

bool SqliteScoreStore::prepare_statements(std::string& error) {
    struct Entry {
        SqliteStatement& statement;
        std::string_view sql;
    };
    Entry entries[] = {
        {begin_, "BEGIN IMMEDIATE"},
        {commit_, "COMMIT"},
        {rollback_, "ROLLBACK"},
        {count_at_least_, "SELECT count(*) FROM (SELECT 1 FROM games WHERE score >= ?1 LIMIT ?2)"},
        {insert_game_,
         "INSERT OR IGNORE INTO games"
         " (id, score, stage, bolt_level, sphere_level, laser_level, reported_at_ms, made_table, arrival)"
         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, (SELECT coalesce(max(arrival), 0) + 1 FROM games))"},
        {top_games_, "SELECT name, score FROM games ORDER BY score DESC, arrival LIMIT ?1"},
        {attach_name_,
         "UPDATE games SET name = ?1, named_at_ms = ?2"
         " WHERE id = ?3 AND made_table = 1 AND name IS NULL AND reported_at_ms > ?4"},
        {find_game_, "SELECT made_table, name IS NOT NULL, reported_at_ms FROM games WHERE id = ?1"},
    };
    for (Entry& entry : entries) {
        entry.statement = db_.prepare(entry.sql, error);
        if (!entry.statement) return false;
    }
    return true;
}

std::optional<StoredGame> SqliteScoreStore::add_game(const GameReport& report, std::int64_t now_ms,
                                                     std::string& error) {
    std::lock_guard lock(mutex_);
    if (!begin_.run()) {
        error = begin_.error();
        return std::nullopt;
    }
    std::optional<StoredGame> stored = insert_ranked(report, now_ms, error);
    if (stored && commit_.run()) return stored;
    if (stored) error = commit_.error();
    rollback_.run();
    return std::nullopt;
}

std::optional<StoredGame> SqliteScoreStore::insert_ranked(const GameReport& report, std::int64_t now_ms,
                                                          std::string& error) {
    count_at_least_.bind(1, report.score).bind(2, table_size_);
    if (!count_at_least_.next_row()) {
        error = count_at_least_.error();
        count_at_least_.reset();
        return std::nullopt;
    }
    bool made_table = count_at_least_.column_int(0) < table_size_;
    count_at_least_.reset();
    std::optional<std::int64_t> id = insert_with_fresh_id(report, now_ms, made_table, error);
    if (!id) return std::nullopt;
    return StoredGame{*id, made_table};
}

std::optional<std::int64_t> SqliteScoreStore::insert_with_fresh_id(const GameReport& report,
                                                                   std::int64_t now_ms, bool made_table,
                                                                   std::string& error) {
    for (int attempt = 0; attempt < MAX_ID_ATTEMPTS; ++attempt) {
        std::int64_t id = ids_();
        insert_game_.bind(1, id)
            .bind(2, report.score)
            .bind(3, report.stage)
            .bind(4, report.boltLevel)
            .bind(5, report.sphereLevel)
            .bind(6, report.laserLevel)
            .bind(7, now_ms)
            .bind(8, made_table ? 1 : 0);
        bool ran = insert_game_.run();
        error = insert_game_.error();
        if (!ran) return std::nullopt;
        if (db_.changes() == 1) return id;  // else the id was taken: draw another
    }
    error = "no free game id after " + std::to_string(MAX_ID_ATTEMPTS) + " attempts";
    return std::nullopt;
}

NameOutcome SqliteScoreStore::attach_name(std::int64_t id, std::string_view name, std::int64_t now_ms) {
    std::lock_guard lock(mutex_);
    attach_name_.bind(1, name).bind(2, now_ms).bind(3, id).bind(4, now_ms - NAME_WINDOW_MS);
    if (!attach_name_.run()) return NameOutcome::storage_failed;
    if (db_.changes() == 1) return NameOutcome::attached;
    return explain_refused_name(id);
}

NameOutcome SqliteScoreStore::explain_refused_name(std::int64_t id) {
    find_game_.bind(1, id);
    NameOutcome outcome = NameOutcome::unknown_game;
    if (find_game_.next_row()) {
        if (find_game_.column_int(0) == 0)
            outcome = NameOutcome::not_in_table;
        else if (find_game_.column_int(1) != 0)
            outcome = NameOutcome::already_named;
        else
            outcome = NameOutcome::window_closed;
    } else if (!find_game_.error().empty()) {
        outcome = NameOutcome::storage_failed;
    }
    find_game_.reset();
    return outcome;
}

std::optional<std::vector<TableRow>> SqliteScoreStore::table(std::string& error) {
    std::lock_guard lock(mutex_);
    std::vector<TableRow> rows;
    top_games_.bind(1, table_size_);
    while (top_games_.next_row())
        rows.push_back({top_games_.column_text(0), static_cast<std::int32_t>(top_games_.column_int(1))});
    error = top_games_.error();
    top_games_.reset();
    if (!error.empty()) return std::nullopt;
    return rows;
}

Admission SqliteScoreStore::admit(const AttemptLimit& limit, const std::string& client, std::int64_t now_ms) {
    RateLimiter* limiter = nullptr;
    {
        std::lock_guard lock(limits_mutex_);
        limiter = &limiters_.try_emplace(limit.kind, limit.limit, limit.window_ms).first->second;
    }
    return limiter->admit(client, now_ms);
}

}  // namespace astral::scores
