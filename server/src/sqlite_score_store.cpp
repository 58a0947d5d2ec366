/*
 * Ranks reported games and keeps their names, replays and verification states through one SQLite
 * connection. `open` works in a fixed order: WAL mode, migrations, requeueing, prepared
 * statements, then the checkpointer and the commit hook, because later stages use what earlier
 * ones set up. Afterwards the public methods, `admit` apart, hold `mutex_` while they bind and
 * step the shared prepared statements, and the private helpers they call expect that lock to be
 * held. A game with a replay goes from awaiting (0) to checking (5) in `take_pending_replay`, and
 * `set_verification` then writes its verdict. Results and error text are copied out before a
 * statement is reset, because `reset` clears them.
 */
#include "sqlite_score_store.h"

#include <array>

namespace astral::scores {
namespace {

// How long a statement waits for a lock held by another connection, such as a backup or a shell,
// before it fails as busy.
constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr std::chrono::milliseconds CHECKPOINT_INTERVAL{1000};
/// The log is cut back to this size whenever it restarts; past it, a checkpoint waits for the writers.
constexpr std::int64_t WAL_SIZE_LIMIT_BYTES = 16 * 1024 * 1024;
/// SQLite's default page size, which this schema keeps; a log frame is a page and a small header.
constexpr std::int64_t WAL_PAGE_BYTES = 4096;

// Each entry brings the schema from version i to i + 1. Entries are only ever appended.
constexpr std::array<std::string_view, 3> MIGRATIONS = {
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
    // Replays and each game's verification.
    "ALTER TABLE games ADD COLUMN verification INTEGER NOT NULL DEFAULT 0;"
    "CREATE INDEX games_by_verification_and_rank ON games (verification, score DESC, arrival);"
    "CREATE TABLE replays ("
    "  game_id INTEGER PRIMARY KEY REFERENCES games (id),"
    "  seed TEXT NOT NULL,"
    "  build TEXT NOT NULL,"
    "  recording TEXT NOT NULL,"
    "  received_at_ms INTEGER NOT NULL);"
    "CREATE INDEX replays_by_arrival ON replays (received_at_ms);",
};

// Bounds the redraws in `insert_with_fresh_id`, so an id source that keeps giving taken ids ends
// in an error and not in an endless loop under the lock.
constexpr int MAX_ID_ATTEMPTS = 16;

// SQLite reports `user_version` as 0 for a new file, so an empty database starts at the first
// migration. The local statement is finalized on return, which leaves no read cursor open when the
// migrations run.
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
    // A newer schema is refused before anything is changed, because this program's statements may
    // not fit its tables. With three migrations, version 3 passes and skips the loop, while
    // version 4 stops here.
    if (version > static_cast<std::int64_t>(MIGRATIONS.size())) {
        error = "the database has schema version " + std::to_string(version) + ", newer than this server's " +
                std::to_string(MIGRATIONS.size());
        return false;
    }
    // Starts at the stored version: a file at version 1 runs entries 1 and 2 and ends at version
    // 3. The number is written after each entry, inside the caller's transaction, so a failure
    // rolls back both the tables and the version.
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
    // IMMEDIATE takes the write lock before the version is read. A second server waits here, then
    // reads the version the first one committed and finds nothing left to do.
    if (!db.execute("BEGIN IMMEDIATE", error)) return false;
    if (apply_migrations(db, error)) return db.execute("COMMIT", error);
    // The rollback gets its own error string so that `error` keeps the reason the migration
    // failed.
    std::string ignored;
    db.execute("ROLLBACK", ignored);
    return false;
}

// Must run outside a transaction, since SQLite does not switch to WAL or change `synchronous`
// inside one; `open` therefore calls it before `migrate`.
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
    // Set before the first statement, because the switch to WAL and the migration can already meet
    // another process's lock.
    db.set_busy_timeout_ms(BUSY_TIMEOUT_MS);
    std::string failure;
    if (!use_write_ahead_log(db, failure) || !migrate(db, failure)) {
        error = "database '" + path + "': " + failure;
        return nullptr;
    }
    // Replays a verifier had when the service stopped wait again.
    std::string requeue = "UPDATE games SET verification = " +
                          std::to_string(static_cast<int>(Verification::awaiting)) + " WHERE verification = " +
                          std::to_string(static_cast<int>(Verification::checking));
    // Has to follow `migrate`, whose third entry creates the `verification` column, and has to
    // precede any call to `take_pending_replay`, or a replay just taken would be handed out again.
    if (!db.execute(requeue, failure)) {
        error = "database '" + path + "': " + failure;
        return nullptr;
    }
    // From here the store owns the connection, so an early return below also closes the database.
    std::unique_ptr<SqliteScoreStore> store(new SqliteScoreStore(std::move(db), config));
    if (!store->prepare_statements(failure) ||
        !(store->checkpointer_ =
              WalCheckpointer::start(path, {CHECKPOINT_INTERVAL, WAL_SIZE_LIMIT_BYTES}, failure))) {
        error = "database '" + path + "': " + failure;
        return nullptr;
    }
    // Under a stream of writes the log would grow by a second's worth before the next timed checkpoint.
    store->db_.on_commit([checkpointer = store->checkpointer_.get()](int wal_pages) {
        // The product is computed in 64 bits so that a large page count cannot overflow an int.
        // The limit equals 4096 pages of 4096 bytes: a log of 4096 pages does not urge the
        // checkpointer, one of 4097 does.
        if (static_cast<std::int64_t>(wal_pages) * WAL_PAGE_BYTES > WAL_SIZE_LIMIT_BYTES)
            checkpointer->urge();
    });
    return store;
}

// Compiles each statement once, against the migrated tables, for reuse under `mutex_`. Parameter
// numbers in the SQL must match the `bind` calls in the methods that use them.
bool SqliteScoreStore::prepare_statements(std::string& error) {
    // Pairs a member with its SQL. `sql` is only a view, so the strings built below must stay
    // alive until the loop has prepared them.
    struct Entry {
        SqliteStatement& statement;
        std::string_view sql;
    };
    // The SQL below writes these states as plain numbers, so renumbering the enum without changing
    // the SQL stops the build here.
    static_assert(static_cast<int>(Verification::awaiting) == 0, "the pending replay query reads 0");
    static_assert(static_cast<int>(Verification::checking) == 5, "a verdict is written over 0 or 5 only");
    // The table's condition is one of two constants of this program, never outside input.
    const std::string shown = shown_games_condition(verified_only_);
    // The inner LIMIT ends the scan after `?2` matches: for a table of 10, the count is at most 10
    // however many games score higher.
    const std::string count_at_least =
        "SELECT count(*) FROM (SELECT 1 FROM games WHERE score >= ?1 AND " + shown + " LIMIT ?2)";
    const std::string top_games =
        "SELECT name, score FROM games WHERE " + shown + " ORDER BY score DESC, arrival LIMIT ?1";
    // The LEFT JOIN keeps a ranked game that has no replay as a row with a NULL recording. The
    // rank is fixed by the inner query first, so games without replays still take up their places.
    const std::string replay_at_rank =
        "SELECT replays.recording FROM (SELECT id FROM games WHERE " + shown +
        " ORDER BY score DESC, arrival LIMIT 1 OFFSET ?1) AS row LEFT JOIN replays ON replays.game_id = row.id";
    Entry entries[] = {
        {begin_, "BEGIN IMMEDIATE"},
        {commit_, "COMMIT"},
        {rollback_, "ROLLBACK"},
        {count_at_least_, count_at_least},
        {insert_game_,
         "INSERT OR IGNORE INTO games"
         " (id, score, stage, bolt_level, sphere_level, laser_level, reported_at_ms, made_table, arrival)"
         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, (SELECT coalesce(max(arrival), 0) + 1 FROM games))"},
        {top_games_, top_games},
        {attach_name_,
         "UPDATE games SET name = ?1, named_at_ms = ?2"
         " WHERE id = ?3 AND made_table = 1 AND name IS NULL AND reported_at_ms > ?4"},
        {find_game_, "SELECT made_table, name IS NOT NULL, reported_at_ms FROM games WHERE id = ?1"},
        {insert_replay_,
         "INSERT OR IGNORE INTO replays (game_id, seed, build, recording, received_at_ms)"
         " VALUES (?1, ?2, ?3, ?4, ?5)"},
        {next_pending_,
         "SELECT games.id, games.score, games.stage, replays.seed, replays.build, replays.recording"
         " FROM replays JOIN games ON games.id = replays.game_id WHERE games.verification = 0"
         " ORDER BY replays.received_at_ms, games.arrival LIMIT 1"},
        // A verdict is final: only a game still awaiting or being checked takes a new state.
        {set_verification_, "UPDATE games SET verification = ?1 WHERE id = ?2 AND verification IN (0, 5)"},
        {get_verification_, "SELECT verification FROM games WHERE id = ?1"},
        {replay_at_rank_, replay_at_rank},
    };
    // Stops at the first statement that fails to compile, with `error` set by `prepare`; `open`
    // then discards the half-prepared store.
    for (Entry& entry : entries) {
        entry.statement = db_.prepare(entry.sql, error);
        if (!entry.statement) return false;
    }
    return true;
}

// Counting and inserting share one immediate transaction, so no other process can add a game
// between the two and make the rank stale.
std::optional<StoredGame> SqliteScoreStore::add_game(const GameReport& report, std::int64_t now_ms,
                                                     std::string& error) {
    std::lock_guard lock(mutex_);
    if (!begin_.run()) {
        error = begin_.error();
        return std::nullopt;
    }
    std::optional<StoredGame> stored = insert_ranked(report, now_ms, error);
    if (stored && commit_.run()) return stored;
    // The message is copied before the rollback runs. When `insert_ranked` failed, it has already
    // set `error`, which is left as it is.
    if (stored) error = commit_.error();
    rollback_.run();
    return std::nullopt;
}

// Must run inside the transaction begun by `add_game`. The count is taken before the insert, so
// the new game does not count itself.
std::optional<StoredGame> SqliteScoreStore::insert_ranked(const GameReport& report, std::int64_t now_ms,
                                                          std::string& error) {
    count_at_least_.bind(1, report.score).bind(2, table_size_);
    if (!count_at_least_.next_row()) {
        error = count_at_least_.error();
        count_at_least_.reset();
        return std::nullopt;
    }
    // Equal scores count as ahead, matching the table's order, where the earlier arrival wins a
    // tie. With a table of 10 and a report of 500, nine shown games at 500 or more let it in at
    // rank 10; ten keep it out.
    bool made_table = count_at_least_.column_int(0) < table_size_;
    count_at_least_.reset();
    std::optional<std::int64_t> id = insert_with_fresh_id(report, now_ms, made_table, error);
    if (!id) return std::nullopt;
    return StoredGame{*id, made_table};
}

std::optional<std::int64_t> SqliteScoreStore::insert_with_fresh_id(const GameReport& report,
                                                                   std::int64_t now_ms, bool made_table,
                                                                   std::string& error) {
    // The id is the primary key, so INSERT OR IGNORE leaves a taken id's row alone and changes no
    // rows. Arrival is computed inside the insert as the highest so far plus one, or 1 for an
    // empty table.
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
        // Also clears `error` when the insert ran, since the statement's error is then empty.
        error = insert_game_.error();
        if (!ran) return std::nullopt;
        if (db_.changes() == 1) return id;  // else the id was taken: draw another
    }
    error = "no free game id after " + std::to_string(MAX_ID_ATTEMPTS) + " attempts";
    return std::nullopt;
}

// All conditions sit in the UPDATE itself, so checking and writing are one step and a second name
// cannot replace the first. The window is strict: a game reported exactly `NAME_WINDOW_MS` ago is
// refused.
NameOutcome SqliteScoreStore::attach_name(std::int64_t id, std::string_view name, std::int64_t now_ms) {
    std::lock_guard lock(mutex_);
    attach_name_.bind(1, name).bind(2, now_ms).bind(3, id).bind(4, now_ms - NAME_WINDOW_MS);
    if (!attach_name_.run()) return NameOutcome::storage_failed;
    if (db_.changes() == 1) return NameOutcome::attached;
    return explain_refused_name(id);
}

// Called with `mutex_` held; it must not lock again, as a `std::mutex` is not recursive. The
// reason is found by elimination: a game that exists, made the table and has no name can only have
// failed the time condition.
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

// A player without a name comes back as an empty optional. `next_row` also returns false on
// failure, so the error is examined after the loop, and rows already read are dropped if there is
// one.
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
        // The first call for a kind creates its limiter; later calls get that same one, and their
        // `limit` and `window_ms` are ignored. The pointer stays valid after unlocking because map
        // entries do not move and none is erased here.
        limiter = &limiters_.try_emplace(limit.kind, limit.limit, limit.window_ms).first->second;
    }
    return limiter->admit(client, now_ms);
}

// Stores the recording and sets its state in one transaction. If setting the state fails, the
// recording is rolled back too, so the client can send it again without being told `already_sent`.
ReplayOutcome SqliteScoreStore::add_replay(const ReplaySubmission& replay, std::int64_t now_ms,
                                           std::int64_t window_ms, Verification verification) {
    std::lock_guard lock(mutex_);
    if (!begin_.run()) return ReplayOutcome::storage_failed;
    ReplayOutcome outcome = insert_replay(replay, now_ms, window_ms, verification);
    if (outcome == ReplayOutcome::stored && commit_.run()) return outcome;
    rollback_.run();
    return outcome == ReplayOutcome::stored ? ReplayOutcome::storage_failed : outcome;
}

ReplayOutcome SqliteScoreStore::insert_replay(const ReplaySubmission& replay, std::int64_t now_ms,
                                              std::int64_t window_ms, Verification verification) {
    find_game_.bind(1, replay.id);
    bool found = find_game_.next_row();
    bool made_table = found && find_game_.column_int(0) != 0;
    std::int64_t reported_at = found ? find_game_.column_int(2) : 0;
    // No row can mean an unknown id or a failed read; only the error text tells them apart, so it
    // is read before the reset.
    bool failed = !found && !find_game_.error().empty();
    find_game_.reset();
    if (failed) return ReplayOutcome::storage_failed;
    if (!found) return ReplayOutcome::unknown_game;
    if (!made_table) return ReplayOutcome::not_in_table;
    // With a window of 1000 ms and a report at 5000, a replay at 5999 is accepted and one at 6000
    // is too late.
    if (reported_at <= now_ms - window_ms) return ReplayOutcome::window_closed;
    insert_replay_.bind(1, replay.id)
        .bind(2, replay.seed)
        .bind(3, replay.build)
        .bind(4, replay.recording)
        .bind(5, now_ms);
    if (!insert_replay_.run()) return ReplayOutcome::storage_failed;
    // The game id is the primary key of `replays`, so a repeat is ignored and changes no rows.
    // Returning here leaves the first recording and its state as they were.
    if (db_.changes() != 1) return ReplayOutcome::already_sent;
    set_verification_.bind(1, static_cast<int>(verification)).bind(2, replay.id);
    return set_verification_.run() ? ReplayOutcome::stored : ReplayOutcome::storage_failed;
}

// Picks the replay received first, with ties settled by arrival. Selecting and marking happen
// under one lock, so two callers in this process cannot take the same replay. An empty queue and a
// failed read both give nothing.
std::optional<PendingReplay> SqliteScoreStore::take_pending_replay() {
    std::lock_guard lock(mutex_);
    if (!next_pending_.next_row()) {
        next_pending_.reset();
        return std::nullopt;
    }
    PendingReplay pending{next_pending_.column_int(0),
                          static_cast<std::int32_t>(next_pending_.column_int(1)),
                          static_cast<std::int32_t>(next_pending_.column_int(2)),
                          next_pending_.column_text(3).value_or(""),
                          next_pending_.column_text(4).value_or(""),
                          next_pending_.column_text(5).value_or("")};
    next_pending_.reset();
    // Marking the game as checking takes it out of the pending query, which looks for state 0
    // only.
    set_verification_.bind(1, static_cast<int>(Verification::checking)).bind(2, pending.game_id);
    if (!set_verification_.run()) return std::nullopt;
    return pending;
}

// The SQL changes only games in state 0 or 5, so a late verdict for a settled game has no effect.
// The result is not reported to the caller.
void SqliteScoreStore::set_verification(std::int64_t game_id, Verification verification) {
    std::lock_guard lock(mutex_);
    set_verification_.bind(1, static_cast<int>(verification)).bind(2, game_id);
    set_verification_.run();
}

// An unknown id or a failed read gives `awaiting`, so that answer does not prove that the game
// exists.
Verification SqliteScoreStore::verification(std::int64_t game_id) {
    std::lock_guard lock(mutex_);
    get_verification_.bind(1, game_id);
    auto verification = get_verification_.next_row()
                            ? static_cast<Verification>(get_verification_.column_int(0))
                            : Verification::awaiting;
    get_verification_.reset();
    return verification;
}

std::optional<std::string> SqliteScoreStore::replay_at_rank(int rank, std::string& error) {
    std::lock_guard lock(mutex_);
    // An out-of-range rank returns before `error` is touched; the caller sees nothing found and
    // not a new failure.
    if (rank < 1 || rank > table_size_) return std::nullopt;
    // Ranks start at 1 and OFFSET at 0, so rank 1 skips no rows.
    replay_at_rank_.bind(1, rank - 1);
    std::optional<std::string> recording;
    // The result is empty both when fewer games are shown than `rank` and when the game at that
    // rank has no replay; `error` is empty in either case.
    if (replay_at_rank_.next_row()) recording = replay_at_rank_.column_text(0);
    error = replay_at_rank_.error();
    replay_at_rank_.reset();
    return recording;
}

}  // namespace astral::scores
