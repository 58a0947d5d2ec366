#pragma once
// What the service keeps: the games, the table and the per-address attempt counts, behind one interface with
// two implementations: a SQLite file for one machine and PostgreSQL for several instances on one database.
//
// Both follow the same rules. A game makes the table when fewer than `table_size` stored games score at least
// as much (earlier games win ties); a name is attached only to a game that made the table, has none yet and
// was reported less than NAME_WINDOW_MS ago, and of two racing names exactly one wins. Game ids come from a
// GameIdSource, so that they cannot be guessed from one another.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_ids.h"
#include "rate_limiter.h"
#include "submissions.h"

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

/// A sliding-window limit on one kind of attempt ("report", "name"), counted per client address.
struct AttemptLimit {
    std::string kind;
    std::size_t limit = 1;
    std::int64_t window_ms = 60 * 1000;
};

struct StoreConfig {
    /// A SQLite file path, or a "postgresql://" / "postgres://" connection URI.
    std::string location;
    int table_size = 10;
    GameIdSource ids = random_game_ids();
    std::size_t connections = 8;  ///< database connections kept open (PostgreSQL)
    /// Only verified games are shown and ranked against, so that an unverified score never takes a place
    /// from a played one.
    bool verified_only = false;
};

class ScoreStore {
public:
    virtual ~ScoreStore() = default;

    /// Stores a finished game reported at `now_ms` and ranks it. Nothing, with `error` set, on failure.
    virtual std::optional<StoredGame> add_game(const GameReport& report, std::int64_t now_ms,
                                               std::string& error) = 0;

    /// Names game `id` when the rules allow it; otherwise nothing changes and the outcome says why.
    virtual NameOutcome attach_name(std::int64_t id, std::string_view name, std::int64_t now_ms) = 0;

    /// The table, best first; nothing, with `error` set, on failure.
    virtual std::optional<std::vector<TableRow>> table(std::string& error) = 0;

    /// Counts an attempt by `client` at `now_ms` if it fits in `limit`, as seen by every service that shares
    /// this store. A store that cannot be reached admits (the request then fails on its own).
    virtual Admission admit(const AttemptLimit& limit, const std::string& client, std::int64_t now_ms) = 0;

    // ---- replays: a game that made the table may be followed by its recording, once, within a window ----
    /// Keeps the replay of a game that made the table and has none yet, if it comes within `window_ms` of the
    /// game's report, and puts the game in the state `verification` (a replay no verifier can take is not left
    /// awaiting one, not even for a moment).
    virtual ReplayOutcome add_replay(const ReplaySubmission& replay, std::int64_t now_ms, std::int64_t window_ms,
                                     Verification verification) = 0;
    /// The oldest replay awaiting a verifier, now marked `checking`; nothing when there is none.
    virtual std::optional<PendingReplay> take_pending_replay() = 0;
    virtual void set_verification(std::int64_t game_id, Verification verification) = 0;
    virtual Verification verification(std::int64_t game_id) = 0;
    /// The recording of the table's row `rank` (from 1); nothing when there is no such row or it has none.
    virtual std::optional<std::string> replay_at_rank(int rank, std::string& error) = 0;
};

/// The games the table is made of, as an SQL condition on table `games` (a constant of this program).
std::string shown_games_condition(bool verified_only);

/// True when `location` names a PostgreSQL database rather than a SQLite file.
bool is_postgres_location(std::string_view location);

/// Opens the store `config.location` names and brings its schema up to date; nothing, with `error` set, when
/// it cannot be used.
std::unique_ptr<ScoreStore> open_score_store(const StoreConfig& config, std::string& error);

}  // namespace astral::scores
