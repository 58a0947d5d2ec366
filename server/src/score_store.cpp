/*
 * Chooses the storage backend by the location's URI scheme alone, so text without a PostgreSQL
 * scheme is opened as a SQLite file path.
 */
#include "score_store.h"

#include "postgres_score_store.h"
#include "sqlite_score_store.h"

namespace astral::scores {

std::string shown_games_condition(bool verified_only) {
    return verified_only ? "verification = " + std::to_string(static_cast<int>(Verification::verified))
                         : "TRUE";
}

bool is_postgres_location(std::string_view location) {
    // Searching backwards from position 0 can match only at the start, making this a prefix test.
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ScoreStore> open_score_store(const StoreConfig& config, std::string& error) {
    if (is_postgres_location(config.location)) return PostgresScoreStore::open(config, error);
    return SqliteScoreStore::open(config, error);
}

}  // namespace astral::scores
