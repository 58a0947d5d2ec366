#include "score_service.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "submissions.h"

namespace astral::scores {
namespace {

constexpr time_t KEEP_ALIVE_TIMEOUT_S = 2;
constexpr std::size_t KEEP_ALIVE_MAX_REQUESTS = 100;
constexpr const char* TEXT = "text/plain; charset=utf-8";

// Paths are regular expressions to the HTTP library; the dots are meant literally.
constexpr const char* SUBMIT_PLAYER_DATA = R"(/SubmitPlayerData\.php)";
constexpr const char* SUBMIT_HIGHSCORE = R"(/SubmitHighscore\.php)";
constexpr const char* GET_HIGHSCORE = R"(/GetHighscore\.php)";
constexpr const char* SUBMIT_REPLAY = R"(/SubmitReplay\.php)";
constexpr const char* GET_REPLAY = R"(/GetReplay\.php)";
constexpr std::string_view SUBMIT_REPLAY_PATH = "/SubmitReplay.php";

// A request is handled on one pool thread from its first byte to its log line.
thread_local std::chrono::steady_clock::time_point request_started;

void reply(httplib::Response& response, int status, const std::string& text) {
    response.status = status;
    response.set_content(text, TEXT);
}

std::string table_text(const std::vector<TableRow>& rows) {
    std::string text;
    for (const TableRow& row : rows) {
        text += row.name.value_or("");
        text += '\n';
        text += std::to_string(row.score);
        text += '\n';
    }
    return text;
}

const char* name_refusal(NameOutcome outcome) {
    switch (outcome) {
        case NameOutcome::unknown_game:
            return "no game with that id";
        case NameOutcome::not_in_table:
            return "that game did not make the table";
        case NameOutcome::already_named:
            return "that game already has a name";
        case NameOutcome::window_closed:
            return "the time to name that game has passed";
        default:
            return "";
    }
}

const char* replay_refusal(ReplayOutcome outcome) {
    switch (outcome) {
        case ReplayOutcome::unknown_game:
            return "no game with that id";
        case ReplayOutcome::not_in_table:
            return "that game did not make the table";
        case ReplayOutcome::already_sent:
            return "that game already has a replay";
        case ReplayOutcome::window_closed:
            return "the time to send that game's replay has passed";
        default:
            return "";
    }
}

/// The most a request body to `path` may hold.
std::size_t body_limit(const std::string& path, std::size_t max_replay_bytes) {
    return path == SUBMIT_REPLAY_PATH ? max_replay_bytes + REPLAY_FORM_OVERHEAD_BYTES : MAX_BODY_BYTES;
}

std::string error_text(int status) {
    switch (status) {
        case 404:
            return "not found";
        case 405:
            return "method not allowed";
        case 411:
            return "a request body needs a Content-Length";
        case 413:
            return "request body over " + std::to_string(MAX_BODY_BYTES) + " bytes";
        default:
            return "request failed";
    }
}

void refuse_method(httplib::Server& http, const char* path, bool post_only) {
    auto refuse = [post_only](const httplib::Request&, httplib::Response& response) {
        response.set_header("Allow", post_only ? "POST" : "GET, HEAD");
        reply(response, 405, error_text(405));
    };
    if (post_only) {
        http.Get(path, refuse);
    } else {
        http.Post(path, refuse);
    }
}

}  // namespace

std::unique_ptr<ScoreService> ScoreService::create(ServiceConfig config, std::string& error) {
    std::unique_ptr<ScoreStore> store =
        ScoreStore::open(config.db_path, TableRules{config.table_size, config.verify}, error);
    if (!store) return nullptr;
    std::unique_ptr<ScoreService> service(new ScoreService(std::move(config), std::move(store)));
    if (!service->listen(error)) return nullptr;
    if (service->config_.verify &&
        !(service->verifier_ = VerificationPool::start(*service->store_, service->config_.verifier,
                                                       service->config_.log, error)))
        return nullptr;
    return service;
}

ScoreService::ScoreService(ServiceConfig config, std::unique_ptr<ScoreStore> store)
    : config_(std::move(config)),
      store_(std::move(store)),
      report_limiter_(config_.reports_per_minute, REPORT_WINDOW_MS),
      replay_limiter_(config_.replays_per_minute, REPORT_WINDOW_MS) {}

ScoreService::~ScoreService() = default;

bool ScoreService::serves_https() const { return !config_.cert_file.empty() || !config_.key_file.empty(); }

bool ScoreService::listen(std::string& error) {
    if (serves_https()) {
        if (config_.cert_file.empty() || config_.key_file.empty()) {
            error = "HTTPS needs both a certificate and a key";
            return false;
        }
        http_ = std::make_unique<httplib::SSLServer>(config_.cert_file.c_str(), config_.key_file.c_str());
        if (!http_->is_valid()) {
            error = "cannot load the certificate '" + config_.cert_file + "' with the key '" +
                    config_.key_file + "'";
            return false;
        }
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    std::size_t threads = config_.threads;
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // The largest body is a replay's; the pre-routing hook holds the other paths to MAX_BODY_BYTES.
    http_->set_payload_max_length(body_limit(SUBMIT_REPLAY_PATH.data(), config_.max_replay_bytes));
    http_->set_keep_alive_timeout(KEEP_ALIVE_TIMEOUT_S);
    http_->set_keep_alive_max_count(KEEP_ALIVE_MAX_REQUESTS);
    // Headers and body go out in separate writes: without this, Nagle's algorithm and delayed ACKs hold
    // each reply back by 40 ms.
    http_->set_tcp_nodelay(true);
    http_->set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    install_routes();
    install_hooks();
    port_ = config_.port == 0 ? http_->bind_to_any_port(config_.bind_address)
                              : (http_->bind_to_port(config_.bind_address, config_.port) ? config_.port : -1);
    if (port_ <= 0) {
        error = "cannot listen on " + config_.bind_address + " port " + std::to_string(config_.port);
        return false;
    }
    return true;
}

void ScoreService::install_routes() {
    http_->Post(SUBMIT_PLAYER_DATA, [this](const httplib::Request& request, httplib::Response& response) {
        submit_player_data(request, response);
    });
    http_->Post(SUBMIT_HIGHSCORE, [this](const httplib::Request& request, httplib::Response& response) {
        submit_highscore(request, response);
    });
    http_->Get(GET_HIGHSCORE,
               [this](const httplib::Request&, httplib::Response& response) { get_highscore(response); });
    // A recording outgrows the HTTP library's own form limit: this route reads and parses its body itself.
    http_->Post(SUBMIT_REPLAY,
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& content) { submit_replay(request, response, content); });
    http_->Get(GET_REPLAY, [this](const httplib::Request& request, httplib::Response& response) {
        get_replay(request, response);
    });
    refuse_method(*http_, SUBMIT_PLAYER_DATA, true);
    refuse_method(*http_, SUBMIT_HIGHSCORE, true);
    refuse_method(*http_, GET_HIGHSCORE, false);
    refuse_method(*http_, SUBMIT_REPLAY, true);
    refuse_method(*http_, GET_REPLAY, false);
}

void ScoreService::install_hooks() {
    http_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        request_started = std::chrono::steady_clock::now();
        // The HTTP library applies its size limit to bodies with a Content-Length only; a chunked body could
        // grow without bound, so none is accepted.
        if (request.has_header("Transfer-Encoding")) {
            reply(response, 411, error_text(411));
            return httplib::Server::HandlerResponse::Handled;
        }
        // The headers are in, the body not yet: a body too large for its path is refused unread.
        std::size_t limit = body_limit(request.path, config_.max_replay_bytes);
        if (request.get_header_value<uint64_t>("Content-Length") <= limit)
            return httplib::Server::HandlerResponse::Unhandled;
        reply(response, 413, "request body over " + std::to_string(limit) + " bytes");
        return httplib::Server::HandlerResponse::Handled;
    });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) response.set_content(error_text(response.status), TEXT);
    });
    http_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        log_request(request, response);
    });
}

std::string ScoreService::url() const {
    bool ipv6 = config_.bind_address.find(':') != std::string::npos;
    std::string host = ipv6 ? "[" + config_.bind_address + "]" : config_.bind_address;
    return (serves_https() ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

bool ScoreService::serve() {
    {
        std::lock_guard lock(state_mutex_);
        if (stop_requested_) return true;
        serving_ = true;
    }
    bool served = http_->listen_after_bind();
    serving_ = false;
    return served;
}

void ScoreService::stop() {
    {
        std::lock_guard lock(state_mutex_);
        stop_requested_ = true;
    }
    // The HTTP library ignores a stop that comes before its accept loop runs: wait for the loop to start
    // (or to have ended).
    while (serving_ && !http_->is_running()) std::this_thread::yield();
    http_->stop();
}

void ScoreService::submit_player_data(const httplib::Request& request, httplib::Response& response) {
    std::int64_t now = config_.clock();
    Admission admission = report_limiter_.admit(request.remote_addr, now);
    if (!admission.allowed) {
        response.set_header("Retry-After", std::to_string((admission.retry_after_ms + 999) / 1000));
        return reply(response, 429, "too many game reports; try again later");
    }
    FieldValue<GameReport> report = parse_game_report(request.params);
    if (!report.ok()) return reply(response, 400, report.error);
    std::string error;
    std::optional<StoredGame> stored = store_->add_game(report.value, now, error);
    if (!stored) {
        config_.log("storing a game failed: " + error);
        return reply(response, 500, "the game could not be stored");
    }
    reply(response, 200, stored->made_table ? std::to_string(stored->id) : "-1");
}

void ScoreService::submit_highscore(const httplib::Request& request, httplib::Response& response) {
    FieldValue<NameSubmission> submission = parse_name_submission(request.params);
    if (!submission.ok()) return reply(response, 400, submission.error);
    NameOutcome outcome = store_->attach_name(submission.value.id, submission.value.name, config_.clock());
    if (outcome == NameOutcome::attached) return reply(response, 200, "OK");
    if (outcome != NameOutcome::storage_failed) return reply(response, 400, name_refusal(outcome));
    config_.log("storing a name failed");
    reply(response, 500, "the name could not be stored");
}

void ScoreService::get_highscore(httplib::Response& response) {
    std::string error;
    std::optional<std::vector<TableRow>> rows = store_->table(error);
    if (!rows) {
        config_.log("reading the table failed: " + error);
        return reply(response, 500, "the table could not be read");
    }
    reply(response, 200, table_text(*rows));
}

void ScoreService::log_request(const httplib::Request& request, const httplib::Response& response) {
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - request_started;
    config_.log(
        format_request_line(config_.clock(), request.method, request.path, response.status, took.count()));
}

void ScoreService::submit_replay(const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& content) {
    std::string body;
    content([&body](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
    });
    std::int64_t now = config_.clock();
    Admission admission = replay_limiter_.admit(request.remote_addr, now);
    if (!admission.allowed) {
        response.set_header("Retry-After", std::to_string((admission.retry_after_ms + 999) / 1000));
        return reply(response, 429, "too many replays; try again later");
    }
    std::optional<FormFields> fields = parse_form_body(body);
    if (!fields) return reply(response, 400, "the form has a malformed percent escape");
    FieldValue<ReplaySubmission> replay = parse_replay_submission(*fields, config_.max_replay_bytes);
    if (!replay.ok()) return reply(response, 400, replay.error);
    bool unknown_build = verifier_ && replay.value.build != verifier_->build();
    ReplayOutcome outcome =
        store_->add_replay(replay.value, now, config_.replay_window_ms,
                           unknown_build ? Verification::unknown_build : Verification::awaiting);
    if (outcome == ReplayOutcome::storage_failed) {
        config_.log("storing a replay failed");
        return reply(response, 500, "the replay could not be stored");
    }
    if (outcome != ReplayOutcome::stored) return reply(response, 400, replay_refusal(outcome));
    if (unknown_build) {
        config_.log("game " + std::to_string(replay.value.id) + " stays unverified: its replay is of build " +
                    replay.value.build + ", this service has " + verifier_->build());
    } else if (verifier_) {
        verifier_->wake();
    }
    reply(response, 200, "OK");
}

void ScoreService::get_replay(const httplib::Request& request, httplib::Response& response) {
    FormFields query(request.params.begin(), request.params.end());
    FieldValue<std::int32_t> rank = int32_field(query, "rank", 1, config_.table_size);
    if (!rank.ok()) return reply(response, 400, rank.error);
    std::string error;
    std::optional<std::string> recording = store_->replay_at_rank(rank.value, error);
    if (!error.empty()) {
        config_.log("reading a replay failed: " + error);
        return reply(response, 500, "the replay could not be read");
    }
    if (!recording) return reply(response, 404, "that row has no replay");
    reply(response, 200, *recording);
}

}  // namespace astral::scores
