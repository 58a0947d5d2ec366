#pragma once
// The games, the table and the attempt counts in PostgreSQL, shared by any number of service instances.
//
// Design note: each request is one short transaction on a pooled connection. A report that may make the
// table is ranked under a transaction-scoped advisory lock, so two instances cannot both count the same free
// place in the table; a name is attached by one conditional UPDATE, which PostgreSQL re-checks after waiting
// for a concurrent one, so of two racing names exactly one changes the row. Attempts are rows stamped with
// their time and counted under a lock per client. A game's replay is kept by an INSERT that does nothing when
// one is there, so of two racing replays exactly one is kept; a verifier takes the oldest waiting replay with
// FOR UPDATE SKIP LOCKED, so two verifiers never take the same one, and a verdict is written only over a
// game still awaiting or being checked, so it is written once. The schema version lives in table
// `astral_schema` and migrations run in one transaction under an advisory lock, so instances starting
// together migrate once.

#include <atomic>

#include "postgres_connection.h"
#include "score_store.h"

namespace astral::scores {

class PostgresScoreStore : public ScoreStore {
public:
    /// Connects to `config.location` and brings the schema up to date; nothing, with `error` set, when the
    /// database cannot be used.
    static std::unique_ptr<PostgresScoreStore> open(const StoreConfig& config, std::string& error);

    std::optional<StoredGame> add_game(const GameReport& report, std::int64_t now_ms,
                                       std::string& error) override;
    NameOutcome attach_name(std::int64_t id, std::string_view name, std::int64_t now_ms) override;
    std::optional<std::vector<TableRow>> table(std::string& error) override;
    Admission admit(const AttemptLimit& limit, const std::string& client, std::int64_t now_ms) override;
    ReplayOutcome add_replay(const ReplaySubmission& replay, std::int64_t now_ms, std::int64_t window_ms,
                             Verification verification) override;
    std::optional<PendingReplay> take_pending_replay() override;
    void set_verification(std::int64_t game_id, Verification verification) override;
    Verification verification(std::int64_t game_id) override;
    std::optional<std::string> replay_at_rank(int rank, std::string& error) override;

private:
    explicit PostgresScoreStore(const StoreConfig& config)
        : pool_(config.location, config.connections),
          table_size_(config.table_size),
          shown_(shown_games_condition(config.verified_only)),
          ids_(config.ids) {}
    /// Whether a game scoring `score` makes the table now; nothing, with `error` set, on failure.
    std::optional<bool> makes_table(PgConnection& db, std::int32_t score, std::string& error);
    std::optional<StoredGame> insert_ranked(PgConnection& db, const GameReport& report, std::int64_t now_ms,
                                            std::string& error);
    NameOutcome explain_refused_name(PgConnection& db, std::int64_t id);
    std::optional<ReplayOutcome> insert_replay(PgConnection& db, const ReplaySubmission& replay,
                                               std::int64_t now_ms, std::int64_t window_ms,
                                               Verification verification);
    std::optional<Admission> count_attempt(PgConnection& db, const AttemptLimit& limit,
                                           const std::string& client, std::int64_t now_ms);
    /// Now and then removes the attempts of every client that have left their window.
    void forget_old_attempts(PgConnection& db, const AttemptLimit& limit, std::int64_t now_ms);

    PgConnectionPool pool_;
    int table_size_;
    std::string shown_;  ///< the SQL condition on `games` for the games the table is made of
    GameIdSource ids_;
    std::atomic<std::uint64_t> admissions_{0};
};

}  // namespace astral::scores
