#pragma once
// `astral-scores`: the highscore service over HTTP(S). Three endpoints:
//   POST /SubmitPlayerData.php  score, stage, boltLevel, sphereLevel, laserLevel
//                               -> the row id when the game made the table, else -1
//   POST /SubmitHighscore.php   id, name -> names a game that made the table, within NAME_WINDOW_MS
//   GET  /GetHighscore.php      -> name and score lines, best first
//   GET  /health                -> "ok" while the store answers (for load balancers and monitors)
// With a web root it also serves the game's web page and its files at "/". Bodies over MAX_BODY_BYTES
// are refused, connections are bounded (see ConnectionGuard), game reports and name attempts are limited
// per client address, every request is logged without its body.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "connection_guard.h"
#include "request_log.h"
#include "score_store.h"
#include "static_files.h"
#include "table_cache.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace astral::scores {

inline constexpr std::size_t MAX_BODY_BYTES = 4096;
inline constexpr std::int64_t REPORT_WINDOW_MS = 60 * 1000;
inline constexpr std::int64_t NAME_ATTEMPT_WINDOW_MS = 60 * 1000;

struct ServiceConfig {
    std::string db_path;  ///< a SQLite file, or a postgresql:// URI
    std::string bind_address = "127.0.0.1";
    int port = 0;  ///< 0: any free port, see ScoreService::port()
    int table_size = 10;
    std::size_t reports_per_minute = 60;  ///< per client address
    std::size_t names_per_minute = 10;    ///< name attempts per client address, refused ones included
    std::size_t threads = 32;             ///< workers for whole requests; an HTTPS connection holds one
    std::size_t db_connections = 8;       ///< PostgreSQL connections kept open
    std::int64_t table_cache_ms = 1000;   ///< how old the table served may be
    ConnectionLimits connection_limits;
    /// Proxies (nginx) whose X-Real-IP header names the client; others are taken as the client.
    std::vector<std::string> trusted_proxies;
    std::string web_root;  ///< when set, the web page's files are served at "/"
    GameIdSource game_ids = random_game_ids();
    std::string cert_file;  ///< with key_file: serve HTTPS
    std::string key_file;
    Clock clock = system_clock();
    LogSink log = stderr_log_sink();
};

class ScoreService {
public:
    /// Opens the database and binds the listening socket; nothing, with `error` set, when either fails.
    static std::unique_ptr<ScoreService> create(ServiceConfig config, std::string& error);
    /// Call only when `serve` is not running (or has returned).
    ~ScoreService();

    /// The port the service listens on (the chosen one when the configuration asked for 0).
    int port() const { return port_; }
    /// "http://127.0.0.1:8080", or https with a certificate.
    std::string url() const;

    /// Serves requests on a pool of `threads` until `stop`; false when the listening socket failed.
    bool serve();
    /// Thread-safe, also before `serve` has begun (it then returns at once): stops accepting, lets requests
    /// under way finish, and makes `serve` return. The service does not start again.
    void stop();

private:
    ScoreService(ServiceConfig config, std::unique_ptr<ScoreStore> store, std::optional<StaticFiles> files);
    bool listen(std::string& error);
    /// A certificate or a key is configured (listen() refuses one without the other).
    bool serves_https() const;
    void install_routes();
    void install_hooks();

    void submit_player_data(const httplib::Request& request, httplib::Response& response);
    void submit_highscore(const httplib::Request& request, httplib::Response& response);
    void get_highscore(httplib::Response& response);
    /// 200 while the store answers, for a load balancer's or a monitor's checks.
    void health(httplib::Response& response);
    /// Refuses the request with 429 when `client_address` is over `limit`; false then.
    bool admitted(const AttemptLimit& limit, const httplib::Request& request, httplib::Response& response,
                  const char* refusal);
    /// The client's address: the peer's, or the one a trusted proxy names.
    std::string client_address(const httplib::Request& request) const;
    void log_request(const httplib::Request& request, const httplib::Response& response);

    ServiceConfig config_;
    std::unique_ptr<ScoreStore> store_;
    std::optional<StaticFiles> files_;
    AttemptLimit report_limit_;
    AttemptLimit name_limit_;
    TableCache table_cache_;
    ConnectionGuard guard_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;
    std::mutex state_mutex_;
    bool stop_requested_ = false;
    std::atomic<bool> serving_{false};
};

}  // namespace astral::scores
