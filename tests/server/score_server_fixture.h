#pragma once
// Runs a real `astral-scores` service in the test process on an ephemeral loopback port, with its database
// in a fresh folder, a clock the test steps by hand and the request log kept in memory.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "score_service.h"

namespace astral::scores::testing {

/// A folder under the system's temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// The status of a reply, or -1 when none came.
inline int status_of(const httplib::Result& reply) { return reply ? reply->status : -1; }

class ScoreServerTest : public ::testing::Test {
protected:
    /// 2024-05-01T10:00:00Z; the tests only ever move it forward.
    static constexpr std::int64_t START_MS = 1714557600000;

    TempFolder folder;
    std::atomic<std::int64_t> now_ms{START_MS};
    /// The service's ids in these tests: 1, 2, 3, ... across restarts, so that tests can name games.
    std::atomic<std::int64_t> next_game_id{1};

    void SetUp() override;
    void TearDown() override { stop(); }

    /// A configuration on this test's database, clock and log; change it, then `start` it.
    ServiceConfig config();
    void start(ServiceConfig service_config);
    /// Stops the service (and any other started) and closes its database; afterwards every request's log
    /// line is in `log_lines`.
    void stop();
    /// Starts one more service on `service_config` (on the same database, for tests of several instances);
    /// `stop` stops it too.
    ScoreService& start_another(ServiceConfig service_config);
    void restart() {
        stop();
        start(config());
    }
    /// Restarts the service on this test's configuration changed by `change`.
    void restart_with(const std::function<void(ServiceConfig&)>& change) {
        stop();
        ServiceConfig changed = config();
        change(changed);
        start(changed);
    }
    void advance_ms(std::int64_t ms) { now_ms += ms; }

    httplib::Client client();
    /// A form post over loopback; the fields are URL-encoded as a browser or the game would.
    httplib::Result post(const std::string& path, const httplib::Params& fields);
    /// Reports a game and returns the reply body ("-1" or the row id).
    std::string report(int score, int stage = 1);
    /// Reports a game that must make the table and returns its id.
    std::string report_in_table(int score);
    /// Posts a name and returns the status.
    int name(const std::string& id, const std::string& player_name);
    /// The body of GET /GetHighscore.php.
    std::string table();
    std::vector<std::string> log_lines();

    /// This test's database: a SQLite file, or with ASTRAL_TEST_STORE=postgresql a fresh database on the
    /// suite's PostgreSQL server.
    std::string db_path() const;
    int port() const { return service_->port(); }

private:
    std::string postgres_uri_;
    std::unique_ptr<ScoreService> service_;
    std::thread serving_;
    std::vector<std::pair<std::unique_ptr<ScoreService>, std::thread>> others_;
    std::mutex log_mutex_;
    std::vector<std::string> log_lines_;
};

}  // namespace astral::scores::testing
