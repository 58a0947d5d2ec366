/*
 * Runs score services on threads of the test process and talks to them through small HTTP helpers.
 * `SetUp` settles the database, `config` builds a configuration on it, and `start` creates the
 * service and serves on a thread until `stop` ends and joins it. The id, clock and log hooks in
 * the configuration point back into the fixture, so all services started from it share these, and
 * their threads must be joined before the fixture goes away.
 */
#include "score_server_fixture.h"

#include <unistd.h>

#include <stdexcept>

#include "postgres_server.h"

namespace astral::scores::testing {

TempFolder::TempFolder() {
    // The process id keeps test programs running at once apart, and the counter keeps folders
    // within one process apart. An old folder can still have the same name when a process id is
    // reused, hence the `remove_all` below.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("astral-scores-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The overload with an error code reports a failed removal there instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ScoreServerTest::SetUp() {
    // Must come before `config`, which takes the database path from this URI.
    if (testing_on_postgres()) postgres_uri_ = PostgresServer::shared().create_database();
    start(config());
}

std::string ScoreServerTest::db_path() const {
    return postgres_uri_.empty() ? (folder.path() / "scores.db").string() : postgres_uri_;
}

ServiceConfig ScoreServerTest::config() {
    ServiceConfig service_config;
    service_config.db_path = db_path();
    service_config.threads = 4;
    service_config.game_ids = [this] { return next_game_id++; };
    service_config.names_per_minute = 1000;  // the name tests try many names; the limit has a test of its own
    service_config.clock = [this] { return now_ms.load(); };
    service_config.log = [this](const std::string& line) {
        // Request threads of several services may log at the same time into this one vector.
        std::lock_guard lock(log_mutex_);
        log_lines_.push_back(line);
    };
    return service_config;
}

// Call it only with no service running: assigning to `serving_` while it still holds a joinable
// thread ends the process. A failed assertion returns from this function but not from the test
// that called it, and leaves `service_` null.
void ScoreServerTest::start(ServiceConfig service_config) {
    std::string error;
    service_ = ScoreService::create(std::move(service_config), error);
    ASSERT_TRUE(service_) << error;
    serving_ = std::thread([this] { service_->serve(); });
}

ScoreService& ScoreServerTest::start_another(ServiceConfig service_config) {
    std::string error;
    std::unique_ptr<ScoreService> other = ScoreService::create(std::move(service_config), error);
    // Throws because the ASSERT macros need a function that returns void.
    if (!other) throw std::runtime_error("another service did not start: " + error);
    // The thread refers to the service object itself, which stays in place on the heap when its
    // pointer moves into `others_` or the vector grows.
    ScoreService& started = *other;
    others_.emplace_back(std::move(other), std::thread([&started] { started.serve(); }));
    return started;
}

// Each thread is joined before its service is destroyed, since it is still inside `serve` until
// then. A second call finds nothing to do, so a test may stop the service itself and `TearDown`
// may follow.
void ScoreServerTest::stop() {
    for (auto& [other, serving] : others_) {
        other->stop();
        serving.join();
    }
    others_.clear();
    if (!service_) return;
    service_->stop();
    serving_.join();
    service_.reset();
}

httplib::Client ScoreServerTest::client() {
    // The port is asked for at each call, because a restarted service may listen on another one.
    httplib::Client http("127.0.0.1", port());
    http.set_connection_timeout(5);
    http.set_read_timeout(5);
    return http;
}

httplib::Result ScoreServerTest::post(const std::string& path, const httplib::Params& fields) {
    return client().Post(path, fields);
}

std::string ScoreServerTest::report(int score, int stage) {
    httplib::Result reply = post("/SubmitPlayerData.php", {{"score", std::to_string(score)},
                                                           {"stage", std::to_string(stage)},
                                                           {"boltLevel", "1"},
                                                           {"sphereLevel", "2"},
                                                           {"laserLevel", "3"}});
    // The error text takes the place of the body, so the caller's comparison fails and shows why.
    if (!reply) return "no reply: " + httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200) << reply->body;
    return reply->body;
}

std::string ScoreServerTest::report_in_table(int score) {
    std::string id = report(score);
    EXPECT_NE(id, "-1") << "score " << score << " should make the table";
    return id;
}

int ScoreServerTest::name(const std::string& id, const std::string& player_name) {
    return status_of(post("/SubmitHighscore.php", {{"id", id}, {"name", player_name}}));
}

std::string ScoreServerTest::table() {
    httplib::Result reply = client().Get("/GetHighscore.php");
    if (!reply) return "no reply: " + httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200);
    return reply->body;
}

std::vector<std::string> ScoreServerTest::log_lines() {
    std::lock_guard lock(log_mutex_);
    return log_lines_;
}

}  // namespace astral::scores::testing
