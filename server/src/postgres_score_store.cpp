/*
 * Keeps games, names, replays and attempt counts in PostgreSQL. Opening the store migrates the
 * schema and requeues interrupted checks before anyone can use it. After that each public call
 * leases one connection; work that needs several statements to stand or fall together runs through
 * in_transaction, while the rest relies on a single statement being atomic. Advisory locks held to
 * the end of a transaction put migrations, table places and each client's attempts in order, also
 * between several server processes on one database. A replay moves from awaiting to checking when
 * a verifier takes it, and then to its verdict.
 */
#include "postgres_score_store.h"

#include <array>

namespace astral::scores {
namespace {

constexpr int MAX_ID_ATTEMPTS = 16;
// Attempts of clients that never return are not reached by the per-client cleanup in
// count_attempt, so a wider purge runs once in this many admissions.
constexpr std::uint64_t PURGE_EVERY_ADMISSIONS = 1024;

// Keys of the advisory locks this service takes (arbitrary, fixed numbers).
constexpr const char* LOCK_MIGRATIONS = "SELECT pg_advisory_xact_lock(7263010)";
constexpr const char* LOCK_RANKING = "SELECT pg_advisory_xact_lock(7263011)";
// A lost attempt count costs nothing worth an fsync.
constexpr const char* BEGIN_UNSYNCED = "BEGIN; SET LOCAL synchronous_commit = off";

// Each entry brings the schema from version i to i + 1. Entries are only ever appended.
constexpr std::array<std::string_view, 2> MIGRATIONS = {
    "CREATE TABLE games ("
    "  id integer PRIMARY KEY,"
    "  arrival bigint GENERATED ALWAYS AS IDENTITY UNIQUE,"
    "  score integer NOT NULL,"
    "  stage integer NOT NULL,"
    "  bolt_level integer NOT NULL,"
    "  sphere_level integer NOT NULL,"
    "  laser_level integer NOT NULL,"
    "  reported_at_ms bigint NOT NULL,"
    "  made_table boolean NOT NULL,"
    "  name text,"
    "  named_at_ms bigint);"
    "CREATE INDEX games_by_rank ON games (score DESC, arrival);"
    "CREATE TABLE attempts (kind text NOT NULL, client text NOT NULL, at_ms bigint NOT NULL);"
    "CREATE INDEX attempts_by_client ON attempts (kind, client, at_ms);"
    "CREATE INDEX attempts_by_time ON attempts (kind, at_ms);",
    // Replays and each game's verification.
    "ALTER TABLE games ADD COLUMN verification integer NOT NULL DEFAULT 0;"
    "CREATE INDEX games_by_verification_and_rank ON games (verification, score DESC, arrival);"
    "CREATE TABLE replays ("
    "  game_id integer PRIMARY KEY REFERENCES games (id),"
    "  seed text NOT NULL,"
    "  build text NOT NULL,"
    "  recording text NOT NULL,"
    "  received_at_ms bigint NOT NULL);"
    "CREATE INDEX replays_by_arrival ON replays (received_at_ms);",
};

// These numbers are stored in the games table and cast back in verification(), so the enum's
// existing values must keep their meaning.
std::string state(Verification verification) {
    return std::to_string(static_cast<int>(verification));
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

/// Runs `step` inside a transaction opened by `begin`; commits when it gives a value, else rolls back.
template <class Step>
auto in_transaction(PgConnection& db, const char* begin, std::string& error, Step step) -> decltype(step()) {
    PgResult opened = db.execute(begin);
    if (!opened.ok()) {
        error = opened.error();
        // BEGIN may have succeeded before a later statement in `begin` failed, so the transaction
        // is closed before the connection returns to the pool.
        db.execute("ROLLBACK");
        return std::nullopt;
    }
    // The step must give nothing after any failed statement: PostgreSQL answers COMMIT of an
    // aborted transaction without an error although it rolls back. A refusal such as "unknown
    // game" is still a value and commits. The step also fills in `error` itself where the caller
    // wants a reason.
    auto value = step();
    if (value) {
        PgResult committed = db.execute("COMMIT");
        if (committed.ok()) return value;
        error = committed.error();
    }
    db.execute("ROLLBACK");
    return std::nullopt;
}

// Creates the version table on first use with one row holding 0, meaning that no migration has
// run. The caller holds the migration lock, so two servers starting together cannot both insert
// that row.
std::optional<std::int64_t> schema_version(PgConnection& db, std::string& error) {
    PgResult made = db.execute(
        "CREATE TABLE IF NOT EXISTS astral_schema (version integer NOT NULL);"
        "INSERT INTO astral_schema SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM astral_schema)");
    PgResult version = made.ok() ? db.execute("SELECT version FROM astral_schema") : std::move(made);
    if (!version.ok() || version.rows() != 1) {
        error = version.ok() ? "table astral_schema must hold one row" : version.error();
        return std::nullopt;
    }
    return version.integer(0, 0);
}

// Runs the entries from the stored version onwards: at version 1 of 2 only MIGRATIONS[1] runs, and
// 2 is recorded. PostgreSQL's schema changes are transactional, so a failure leaves both the
// schema and the version as they were.
std::optional<bool> apply_migrations(PgConnection& db, std::string& error) {
    std::optional<std::int64_t> version = schema_version(db, error);
    if (!version) return std::nullopt;
    // An older server must not work on a schema whose later changes it does not know.
    if (*version > static_cast<std::int64_t>(MIGRATIONS.size())) {
        error = "the database has schema version " + number(*version) + ", newer than this server's " +
                number(MIGRATIONS.size());
        return std::nullopt;
    }
    for (auto step = static_cast<std::size_t>(*version); step < MIGRATIONS.size(); ++step) {
        PgResult migrated = db.execute(MIGRATIONS[step]);
        PgResult noted = migrated.ok() ? db.query("UPDATE astral_schema SET version = $1", {number(step + 1)})
                                       : std::move(migrated);
        if (!noted.ok()) {
            error = noted.error();
            return std::nullopt;
        }
    }
    return true;
}

/// Replays a verifier had when a service stopped wait again. Another instance's verifier may then check one
/// a second time; its verdict is written only once.
std::optional<bool> requeue_checked_replays(PgConnection& db, std::string& error) {
    PgResult requeued = db.query("UPDATE games SET verification = $1 WHERE verification = $2",
                                 {state(Verification::awaiting), state(Verification::checking)});
    if (!requeued.ok()) {
        error = requeued.error();
        return std::nullopt;
    }
    return true;
}

}  // namespace

std::unique_ptr<PostgresScoreStore> PostgresScoreStore::open(const StoreConfig& config, std::string& error) {
    // Declared before the lease, so on failure the lease gives its connection back before the
    // store and its pool are destroyed.
    std::unique_ptr<PostgresScoreStore> store(new PostgresScoreStore(config));
    std::string failure;
    PgConnectionPool::Lease db = store->pool_.acquire(failure);
    bool migrated = db && in_transaction(*db, "BEGIN", failure, [&]() -> std::optional<bool> {
                        // A second server starting now waits here until the first commits, then
                        // reads the new version and finds nothing left to migrate.
                        PgResult locked = db->execute(LOCK_MIGRATIONS);
                        if (!locked.ok()) {
                            failure = locked.error();
                            return std::nullopt;
                        }
                        if (!apply_migrations(*db, failure)) return std::nullopt;
                        return requeue_checked_replays(*db, failure);
                    });
    if (!migrated) {
        error = "PostgreSQL database: " + failure;
        return nullptr;
    }
    return store;
}

std::optional<StoredGame> PostgresScoreStore::add_game(const GameReport& report, std::int64_t now_ms,
                                                       std::string& error) {
    PgConnectionPool::Lease db = pool_.acquire(error);
    if (!db) return std::nullopt;
    return in_transaction(*db, "BEGIN", error, [&] { return insert_ranked(*db, report, now_ms, error); });
}

// Tells whether a new game with `score` would get a place. Ties count as better because the
// earlier arrival ranks first: with a table of 10 and ten shown games at 500 or more, another 500
// misses. If only nine reach the new score, it makes the table. The LIMIT stops the count once the
// answer is known.
std::optional<bool> PostgresScoreStore::makes_table(PgConnection& db, std::int32_t score,
                                                    std::string& error) {
    // shown_ is a constant of this program, never outside input.
    PgResult count = db.query(
        "SELECT count(*) FROM (SELECT 1 FROM games WHERE score >= $1 AND " + shown_ + " LIMIT $2) AS better",
        {number(score), number(table_size_)});
    if (!count.ok()) {
        error = count.error();
        return std::nullopt;
    }
    return count.integer(0, 0) < table_size_;
}

std::optional<StoredGame> PostgresScoreStore::insert_ranked(PgConnection& db, const GameReport& report,
                                                            std::int64_t now_ms, std::string& error) {
    // Games are never removed, so a game that misses the table misses it for good and needs no lock; one
    // that may make it is counted again under the ranking lock, which the place is then taken under.
    std::optional<bool> made_table = makes_table(db, report.score, error);
    if (made_table && *made_table) {
        PgResult locked = db.execute(LOCK_RANKING);
        if (!locked.ok()) {
            error = locked.error();
            return std::nullopt;
        }
        // Two racing games may both have counted nine better ones for a table of 10. The second
        // waits for the first to commit, and this recount then includes the first, so both cannot
        // take the last place.
        made_table = makes_table(db, report.score, error);
    }
    if (!made_table) return std::nullopt;
    for (int attempt = 0; attempt < MAX_ID_ATTEMPTS; ++attempt) {
        std::int64_t id = ids_();
        // ON CONFLICT turns a taken id into zero rows. A plain unique violation would abort the
        // transaction, and the next attempt would fail with it.
        PgResult inserted = db.query(
            "INSERT INTO games (id, score, stage, bolt_level, sphere_level, laser_level, reported_at_ms,"
            " made_table) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (id) DO NOTHING RETURNING id",
            {number(id), number(report.score), number(report.stage), number(report.boltLevel),
             number(report.sphereLevel), number(report.laserLevel), number(now_ms), *made_table ? "t" : "f"});
        if (!inserted.ok()) {
            error = inserted.error();
            return std::nullopt;
        }
        if (inserted.rows() == 1) return StoredGame{id, *made_table};  // else the id was taken: draw another
    }
    error = "no free game id after " + number(MAX_ID_ATTEMPTS) + " attempts";
    return std::nullopt;
}

// Checks and writes in one UPDATE, so of two names racing for a game the second finds the name no
// longer NULL and changes nothing. Only when no row changed does a second query look up the
// reason.
NameOutcome PostgresScoreStore::attach_name(std::int64_t id, std::string_view name, std::int64_t now_ms) {
    std::string error;
    PgConnectionPool::Lease db = pool_.acquire(error);
    if (!db) return NameOutcome::storage_failed;
    PgResult updated = db->query(
        "UPDATE games SET name = $1, named_at_ms = $2"
        " WHERE id = $3 AND made_table AND name IS NULL AND reported_at_ms > $4",
        {std::string(name), number(now_ms), number(id), number(now_ms - NAME_WINDOW_MS)});
    if (!updated.ok()) return NameOutcome::storage_failed;
    if (updated.affected() == 1) return NameOutcome::attached;
    return explain_refused_name(*db, id);
}

// Tests the conditions of attach_name's UPDATE one by one. What is left at the end is a table game
// without a name, which can only have failed on time. A named game whose window has also passed is
// reported as already named.
NameOutcome PostgresScoreStore::explain_refused_name(PgConnection& db, std::int64_t id) {
    PgResult game = db.query("SELECT made_table, name IS NOT NULL FROM games WHERE id = $1", {number(id)});
    if (!game.ok()) return NameOutcome::storage_failed;
    if (game.rows() == 0) return NameOutcome::unknown_game;
    if (game.text(0, 0) != "t") return NameOutcome::not_in_table;
    if (game.text(0, 1) == "t") return NameOutcome::already_named;
    return NameOutcome::window_closed;
}

// Orders by score and then arrival, the same ranking that makes_table and replay_at_rank use. A
// game without a name yet comes back with an empty optional.
std::optional<std::vector<TableRow>> PostgresScoreStore::table(std::string& error) {
    PgConnectionPool::Lease db = pool_.acquire(error);
    if (!db) return std::nullopt;
    PgResult top =
        db->query("SELECT name, score FROM games WHERE " + shown_ + " ORDER BY score DESC, arrival LIMIT $1",
                  {number(table_size_)});
    if (!top.ok()) {
        error = top.error();
        return std::nullopt;
    }
    std::vector<TableRow> rows;
    for (int row = 0; row < top.rows(); ++row)
        rows.push_back({top.text(row, 0), static_cast<std::int32_t>(top.integer(row, 1))});
    return rows;
}

Admission PostgresScoreStore::admit(const AttemptLimit& limit, const std::string& client,
                                    std::int64_t now_ms) {
    std::string error;
    PgConnectionPool::Lease db = pool_.acquire(error);
    // Without a connection the caller gets the same default Admission as a counted attempt, and so
    // it does below when the transaction fails.
    if (!db) return {};
    std::optional<Admission> admission =
        in_transaction(*db, BEGIN_UNSYNCED, error, [&] { return count_attempt(*db, limit, client, now_ms); });
    // Runs after the transaction has ended, so a failed purge cannot undo the attempt just
    // counted.
    if (admissions_++ % PURGE_EVERY_ADMISSIONS == 0) forget_old_attempts(*db, limit, now_ms);
    return admission.value_or(Admission{});
}

// Sliding-window count: drops the client's expired attempts, counts the rest, then either refuses
// or records this one. A failed result is moved along the chain, so one check after the count
// covers all three statements.
std::optional<Admission> PostgresScoreStore::count_attempt(PgConnection& db, const AttemptLimit& limit,
                                                           const std::string& client, std::int64_t now_ms) {
    std::string window_start = number(now_ms - limit.window_ms);
    // Serialises attempts of the same kind and client; otherwise two at once could both count
    // limit - 1 and both be admitted. Clients whose hashes collide merely wait for each other.
    PgResult locked =
        db.query("SELECT pg_advisory_xact_lock(hashtext($1), hashtext($2))", {limit.kind, client});
    PgResult aged = locked.ok()
                        ? db.query("DELETE FROM attempts WHERE kind = $1 AND client = $2 AND at_ms <= $3",
                                   {limit.kind, client, window_start})
                        : std::move(locked);
    PgResult counted = aged.ok() ? db.query(
                                       "SELECT count(*), coalesce(min(at_ms), 0) FROM attempts"
                                       " WHERE kind = $1 AND client = $2",
                                       {limit.kind, client})
                                 : std::move(aged);
    if (!counted.ok()) return std::nullopt;
    // A refused attempt is not recorded, so retrying does not lengthen the wait. The wait lasts
    // until the oldest attempt expires: with a window of 60000, the oldest at 10000 and now at
    // 50000, it is 10000 + 60000 - 50000 = 20000 ms.
    if (static_cast<std::size_t>(counted.integer(0, 0)) >= limit.limit)
        return Admission{false, counted.integer(0, 1) + limit.window_ms - now_ms};
    PgResult added = db.query("INSERT INTO attempts (kind, client, at_ms) VALUES ($1, $2, $3)",
                              {limit.kind, client, number(now_ms)});
    if (!added.ok()) return std::nullopt;
    return Admission{};
}

// Covers every client, but only this kind, because the window belongs to the given limit. The
// result is ignored: rows left behind are removed by a later purge or by the client's next
// attempt.
void PostgresScoreStore::forget_old_attempts(PgConnection& db, const AttemptLimit& limit,
                                             std::int64_t now_ms) {
    db.query("DELETE FROM attempts WHERE kind = $1 AND at_ms <= $2",
             {limit.kind, number(now_ms - limit.window_ms)});
}

ReplayOutcome PostgresScoreStore::add_replay(const ReplaySubmission& replay, std::int64_t now_ms,
                                             std::int64_t window_ms, Verification verification) {
    std::string error;
    PgConnectionPool::Lease db = pool_.acquire(error);
    if (!db) return ReplayOutcome::storage_failed;
    // An empty result means the transaction was rolled back; refusals pass through as ordinary
    // outcomes.
    return in_transaction(*db, "BEGIN", error,
                          [&] { return insert_replay(*db, replay, now_ms, window_ms, verification); })
        .value_or(ReplayOutcome::storage_failed);
}

std::optional<ReplayOutcome> PostgresScoreStore::insert_replay(PgConnection& db,
                                                               const ReplaySubmission& replay,
                                                               std::int64_t now_ms, std::int64_t window_ms,
                                                               Verification verification) {
    PgResult game =
        db.query("SELECT made_table, reported_at_ms FROM games WHERE id = $1", {number(replay.id)});
    if (!game.ok()) return std::nullopt;
    if (game.rows() == 0) return ReplayOutcome::unknown_game;
    if (game.text(0, 0) != "t") return ReplayOutcome::not_in_table;
    // The end of the window is exclusive: reported at 1000 with a window of 500, a replay is
    // accepted at 1499 and refused at 1500.
    if (game.integer(0, 1) <= now_ms - window_ms) return ReplayOutcome::window_closed;
    // A racing replay of the same game makes this one wait for its transaction, then do nothing.
    PgResult inserted = db.query(
        "INSERT INTO replays (game_id, seed, build, recording, received_at_ms) VALUES ($1, $2, $3, $4, $5)"
        " ON CONFLICT (game_id) DO NOTHING",
        {number(replay.id), replay.seed, replay.build, replay.recording, number(now_ms)});
    if (!inserted.ok()) return std::nullopt;
    // Returning before the update below keeps a repeated replay from resetting a verdict already
    // reached.
    if (inserted.affected() != 1) return ReplayOutcome::already_sent;
    PgResult marked = db.query("UPDATE games SET verification = $1 WHERE id = $2",
                               {state(verification), number(replay.id)});
    // Giving nothing rolls back the inserted replay too, so none is stored without its game being
    // marked, and the client can send it again.
    if (!marked.ok()) return std::nullopt;
    return ReplayOutcome::stored;
}

// Hands one replay to a verifier. SKIP LOCKED lets verifiers asking at the same moment take
// different games instead of waiting. The mark is committed with the statement, so it outlasts the
// lease; a verifier that never reports leaves the game in checking until a store is next opened.
// An empty queue and a database failure both give nothing.
std::optional<PendingReplay> PostgresScoreStore::take_pending_replay() {
    std::string error;
    PgConnectionPool::Lease db = pool_.acquire(error);
    if (!db) return std::nullopt;
    // One statement: the oldest waiting replay no other verifier holds is marked as being checked.
    PgResult taken = db->query(
        "WITH next AS (SELECT games.id FROM replays JOIN games ON games.id = replays.game_id"
        "  WHERE games.verification = $1 ORDER BY replays.received_at_ms, games.arrival LIMIT 1"
        "  FOR UPDATE OF games SKIP LOCKED)"
        " UPDATE games SET verification = $2 FROM next, replays"
        " WHERE games.id = next.id AND replays.game_id = games.id AND games.verification = $1"
        " RETURNING games.id, games.score, games.stage, replays.seed, replays.build, replays.recording",
        {state(Verification::awaiting), state(Verification::checking)});
    if (!taken.ok() || taken.rows() != 1) return std::nullopt;
    return PendingReplay{taken.integer(0, 0),
                         static_cast<std::int32_t>(taken.integer(0, 1)),
                         static_cast<std::int32_t>(taken.integer(0, 2)),
                         taken.text(0, 3).value_or(""),
                         taken.text(0, 4).value_or(""),
                         taken.text(0, 5).value_or("")};
}

// Failures are not reported: the game then keeps its earlier state, and one left in checking is
// queued again by the next open().
void PostgresScoreStore::set_verification(std::int64_t game_id, Verification verification) {
    std::string error;
    PgConnectionPool::Lease db = pool_.acquire(error);
    if (!db) return;
    // A verdict is final: a second verifier of the same replay (see requeue_checked_replays) changes nothing.
    db->query(
        "UPDATE games SET verification = $1 WHERE id = $2 AND verification IN ($3, $4)",
        {state(verification), number(game_id), state(Verification::awaiting), state(Verification::checking)});
}

// An unknown game and a database failure also read as awaiting, so that answer does not prove a
// replay is queued.
Verification PostgresScoreStore::verification(std::int64_t game_id) {
    std::string error;
    PgConnectionPool::Lease db = pool_.acquire(error);
    if (!db) return Verification::awaiting;
    PgResult found = db->query("SELECT verification FROM games WHERE id = $1", {number(game_id)});
    if (!found.ok() || found.rows() != 1) return Verification::awaiting;
    return static_cast<Verification>(found.integer(0, 0));
}

std::optional<std::string> PostgresScoreStore::replay_at_rank(int rank, std::string& error) {
    // Ranks count from 1, so rank 3 becomes OFFSET 2. A rank outside the table gives nothing and
    // leaves `error` untouched, which sets it apart from a database failure.
    if (rank < 1 || rank > table_size_) return std::nullopt;
    PgConnectionPool::Lease db = pool_.acquire(error);
    if (!db) return std::nullopt;
    PgResult found = db->query("SELECT replays.recording FROM (SELECT id FROM games WHERE " + shown_ +
                                   " ORDER BY score DESC, arrival LIMIT 1 OFFSET $1) AS ranked"
                                   " LEFT JOIN replays ON replays.game_id = ranked.id",
                               {number(rank - 1)});
    if (!found.ok()) {
        error = found.error();
        return std::nullopt;
    }
    // No row means fewer games than `rank`; a row with NULL means the ranked game has no replay.
    // Both give nothing without an error.
    return found.rows() == 1 ? found.text(0, 0) : std::nullopt;
}

}  // namespace astral::scores
