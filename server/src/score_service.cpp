#include "score_service.h"

#include <httplib.h>

#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>
#include <type_traits>

#include "submissions.h"

namespace astral::scores {
namespace {

constexpr int LISTEN_BACKLOG = 4096;
constexpr const char* TEXT = "text/plain; charset=utf-8";

// Paths are regular expressions to the HTTP library; the dots are meant literally.
constexpr const char* SUBMIT_PLAYER_DATA = R"(/SubmitPlayerData\.php)";
constexpr const char* SUBMIT_HIGHSCORE = R"(/SubmitHighscore\.php)";
constexpr const char* GET_HIGHSCORE = R"(/GetHighscore\.php)";
constexpr const char* HEALTH = "/health";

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
        case 431:
            return "request headers too large";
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
    http.Put(path, refuse);
    http.Delete(path, refuse);
    http.Patch(path, refuse);
    http.Options(path, refuse);
}

/// 413 for a declared body over the limit (refused before any of it is read), 400 for a length that is not
/// a number, else 0.
int body_length_refusal(const httplib::Request& request) {
    if (!request.has_header("Content-Length")) return 0;
    const std::string& text = request.get_header_value("Content-Length");
    std::uint64_t length = 0;
    auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || code == std::errc::invalid_argument || end != text.data() + text.size()) return 400;
    return code == std::errc::result_out_of_range || length > MAX_BODY_BYTES ? 413 : 0;
}

/// The form fields of a request: its query and, for a form post, its body. Every field is kept, so that
/// one given twice is refused.
FormFields request_fields(const httplib::Request& request) {
    std::size_t query = request.target.find('?');
    FormFields fields = query == std::string::npos
                            ? FormFields()
                            : parse_form_fields(std::string_view(request.target).substr(query + 1));
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
        fields.merge(parse_form_fields(request.body));
    return fields;
}

/// The HTTP library's server with each connection served through a ConnectionGuard.
template <class Base>
class GuardedServer : public Base {
public:
    template <class... Args>
    explicit GuardedServer(ConnectionGuard& guard, Args&&... args)
        : Base(std::forward<Args>(args)...), guard_(guard) {
        guard_.set_processor([this](httplib::Stream& stream, bool last, bool& closed) {
            return this->process_request(stream, last, closed, nullptr);
        });
    }

private:
    bool process_and_close_socket(socket_t socket) override {
        SSL_CTX* tls = nullptr;
        if constexpr (std::is_base_of_v<httplib::SSLServer, Base>) tls = this->ssl_context();
        guard_.serve(socket, tls);
        return true;
    }

    ConnectionGuard& guard_;
};

/// Remembers the listening socket the HTTP library makes, to give it a deeper backlog than the library's.
struct ListenSocket {
    int fd = -1;
    httplib::SocketOptions options() {
        return [this](socket_t socket) {
            int yes = 1;
            setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
            fd = socket;
        };
    }
};

}  // namespace

std::unique_ptr<ScoreService> ScoreService::create(ServiceConfig config, std::string& error) {
    std::optional<StaticFiles> files;
    if (!config.web_root.empty() && !(files = StaticFiles::open(config.web_root, error))) return nullptr;
    StoreConfig store_config{config.db_path, config.table_size, config.game_ids, config.db_connections};
    std::unique_ptr<ScoreStore> store = open_score_store(store_config, error);
    if (!store) return nullptr;
    std::unique_ptr<ScoreService> service(
        new ScoreService(std::move(config), std::move(store), std::move(files)));
    if (!service->listen(error)) return nullptr;
    return service;
}

ScoreService::ScoreService(ServiceConfig config, std::unique_ptr<ScoreStore> store,
                           std::optional<StaticFiles> files)
    : config_(std::move(config)),
      store_(std::move(store)),
      files_(std::move(files)),
      report_limit_{"report", config_.reports_per_minute, REPORT_WINDOW_MS},
      name_limit_{"name", config_.names_per_minute, NAME_ATTEMPT_WINDOW_MS},
      table_cache_(config_.table_cache_ms),
      guard_(config_.connection_limits) {}

ScoreService::~ScoreService() = default;

bool ScoreService::serves_https() const {
    return !config_.cert_file.empty() || !config_.key_file.empty();
}

bool ScoreService::listen(std::string& error) {
    if (serves_https()) {
        if (config_.cert_file.empty() || config_.key_file.empty()) {
            error = "HTTPS needs both a certificate and a key";
            return false;
        }
        http_ = std::make_unique<GuardedServer<httplib::SSLServer>>(guard_, config_.cert_file.c_str(),
                                                                    config_.key_file.c_str());
        if (!http_->is_valid()) {
            error = "cannot load the certificate '" + config_.cert_file + "' with the key '" +
                    config_.key_file + "'";
            return false;
        }
    } else {
        http_ = std::make_unique<GuardedServer<httplib::Server>>(guard_);
    }
    std::size_t threads = config_.threads;
    http_->new_task_queue = [this, threads] {
        auto* pool = new httplib::ThreadPool(threads);
        guard_.set_pool(pool);
        return pool;
    };
    http_->set_payload_max_length(MAX_BODY_BYTES);
    const ConnectionLimits& limits = guard_.limits();
    http_->set_keep_alive_timeout((limits.idle_timeout_ms + 999) / 1000);
    http_->set_keep_alive_max_count(limits.max_requests_per_connection);
    // Bounds a TLS handshake and each write; reading requests is bounded by the ConnectionGuard.
    http_->set_read_timeout(std::chrono::milliseconds(limits.request_timeout_ms));
    http_->set_write_timeout(std::chrono::milliseconds(limits.request_timeout_ms));
    ListenSocket listening;
    http_->set_socket_options(listening.options());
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
    // Listening again on a listening socket only changes its backlog, so that a burst of connections
    // waits in the kernel instead of being dropped.
    if (listening.fd >= 0) ::listen(listening.fd, LISTEN_BACKLOG);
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
    refuse_method(*http_, SUBMIT_PLAYER_DATA, true);
    refuse_method(*http_, SUBMIT_HIGHSCORE, true);
    refuse_method(*http_, GET_HIGHSCORE, false);
    http_->Get(HEALTH, [this](const httplib::Request&, httplib::Response& response) { health(response); });
    refuse_method(*http_, HEALTH, false);
    if (files_) {
        http_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            if (!files_->serve(request, response)) reply(response, 404, error_text(404));
        });
    }
}

void ScoreService::install_hooks() {
    http_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        request_started = std::chrono::steady_clock::now();
        // The HTTP library applies its size limit to bodies with a Content-Length only; a chunked body, or
        // a POST that runs to the end of the connection, could grow without bound, so neither is accepted.
        bool unbounded = request.has_header("Transfer-Encoding") ||
                         (request.method == "POST" && !request.has_header("Content-Length"));
        int refusal = unbounded ? 411 : body_length_refusal(request);
        if (refusal == 0) return httplib::Server::HandlerResponse::Unhandled;
        reply(response, refusal, error_text(refusal));
        response.set_header("Connection", "close");
        ConnectionGuard::close_after_reply();  // the body was not read
        return httplib::Server::HandlerResponse::Handled;
    });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty() && response.status != 304)
            response.set_content(error_text(response.status), TEXT);
    });
    // Logged as the reply is about to go out, so that a client that waits for each reply before its next
    // request finds the lines in the order of its requests.
    http_->set_post_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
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
    guard_.stop();
    http_->stop();
}

void ScoreService::health(httplib::Response& response) {
    std::string error;
    if (store_->table(error)) return reply(response, 200, "ok\n");
    config_.log("health check: the store does not answer: " + error);
    reply(response, 503, "the store does not answer");
}

bool ScoreService::admitted(const AttemptLimit& limit, const httplib::Request& request,
                            httplib::Response& response, const char* refusal) {
    Admission admission = store_->admit(limit, client_address(request), config_.clock());
    if (admission.allowed) return true;
    response.set_header("Retry-After", std::to_string((admission.retry_after_ms + 999) / 1000));
    reply(response, 429, refusal);
    return false;
}

std::string ScoreService::client_address(const httplib::Request& request) const {
    const std::vector<std::string>& proxies = config_.trusted_proxies;
    bool via_proxy = std::find(proxies.begin(), proxies.end(), request.remote_addr) != proxies.end();
    if (via_proxy && request.has_header("X-Real-IP")) return request.get_header_value("X-Real-IP");
    return request.remote_addr;
}

void ScoreService::submit_player_data(const httplib::Request& request, httplib::Response& response) {
    std::int64_t now = config_.clock();
    if (!admitted(report_limit_, request, response, "too many game reports; try again later")) return;
    FieldValue<GameReport> report = parse_game_report(request_fields(request));
    if (!report.ok()) return reply(response, 400, report.error);
    std::string error;
    std::optional<StoredGame> stored = store_->add_game(report.value, now, error);
    if (!stored) {
        config_.log("storing a game failed: " + error);
        return reply(response, 500, "the game could not be stored");
    }
    if (stored->made_table) table_cache_.invalidate();
    reply(response, 200, stored->made_table ? std::to_string(stored->id) : "-1");
}

void ScoreService::submit_highscore(const httplib::Request& request, httplib::Response& response) {
    // Every attempt counts, a wrong id too, so that ids cannot be tried out.
    if (!admitted(name_limit_, request, response, "too many name attempts; try again later")) return;
    FieldValue<NameSubmission> submission = parse_name_submission(request_fields(request));
    if (!submission.ok()) return reply(response, 400, submission.error);
    NameOutcome outcome = store_->attach_name(submission.value.id, submission.value.name, config_.clock());
    if (outcome == NameOutcome::attached) {
        table_cache_.invalidate();
        return reply(response, 200, "OK");
    }
    if (outcome != NameOutcome::storage_failed) return reply(response, 400, name_refusal(outcome));
    config_.log("storing a name failed");
    reply(response, 500, "the name could not be stored");
}

void ScoreService::get_highscore(httplib::Response& response) {
    std::optional<std::string> text =
        table_cache_.get(config_.clock(), [this]() -> std::optional<std::string> {
            std::string error;
            std::optional<std::vector<TableRow>> rows = store_->table(error);
            if (rows) return table_text(*rows);
            config_.log("reading the table failed: " + error);
            return std::nullopt;
        });
    if (!text) return reply(response, 500, "the table could not be read");
    reply(response, 200, *text);
}

void ScoreService::log_request(const httplib::Request& request, const httplib::Response& response) {
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - request_started;
    // A request refused before it was whole is logged with the status its client received.
    int refused = ConnectionGuard::refused_status();
    config_.log(format_request_line(config_.clock(), request.method, request.path,
                                    refused ? refused : response.status, took.count()));
}

}  // namespace astral::scores
