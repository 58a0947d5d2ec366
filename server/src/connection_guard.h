#pragma once
// Serves accepted connections with bounds the HTTP library does not set itself: the request line and
// headers together are at most `max_head_bytes` in at most `max_header_lines` lines (else 431), a request
// must arrive whole within `request_timeout_ms` of its first byte (else 408), an idle keep-alive connection
// is closed after `idle_timeout_ms`, and no body is read past `max_body_bytes`. An address that already
// holds `connections_per_address` connections may open more, but those must send each request at once
// (`busy_timeout_ms`). Once it has the pool of workers, plain connections wait for their requests in a
// WaitingRoom and take a worker only for a whole request, so slow clients hold no worker at all; TLS
// connections are served on their worker from the start (put nginx in front for public TLS).

#include <openssl/ssl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "waiting_room.h"

namespace httplib {
class Stream;
class TaskQueue;
}  // namespace httplib

namespace astral::scores {

struct ConnectionLimits {
    std::size_t max_head_bytes = 16 * 1024;
    std::size_t max_header_lines = 64;
    std::size_t max_body_bytes = 4096;
    std::int64_t request_timeout_ms = 10 * 1000;
    std::int64_t idle_timeout_ms = 2 * 1000;
    std::int64_t busy_timeout_ms = 500;
    std::size_t connections_per_address = 8;
    std::size_t max_requests_per_connection = 100;
};

/// Runs one request on the stream: the HTTP library's own request processing.
using RequestProcessor = std::function<bool(httplib::Stream& stream, bool last, bool& closed)>;

class ConnectionGuard {
public:
    explicit ConnectionGuard(ConnectionLimits limits);
    ~ConnectionGuard();

    /// How requests are processed; set once, before connections come.
    void set_processor(RequestProcessor process) { process_ = std::move(process); }
    /// The workers' pool (the HTTP library's task queue), which whole requests from the waiting room run on.
    void set_pool(httplib::TaskQueue* pool) { pool_ = pool; }

    /// Takes a newly accepted connection (TLS with `tls` when given) and serves it until it ends.
    void serve(int socket, SSL_CTX* tls);

    /// Ends idle and waiting connections and refuses further requests; those under way finish.
    void stop();

    /// The status this thread's connection was refused with before the library saw a whole request (its
    /// own reply is then discarded), or 0.
    static int refused_status();
    /// Closes this thread's connection after the reply being made (for a request whose body was not read).
    static void close_after_reply();

    const ConnectionLimits& limits() const { return limits_; }

private:
    /// Counts a connection from `address`; true while the address is within its share.
    bool enter(const std::string& address);
    void leave(const std::string& address);
    /// Serves the connection on this worker until it ends (TLS, or before the pool is known).
    void serve_here(int socket, SSL_CTX* tls, const std::string& address, bool within_share);
    /// Runs the whole request `connection` holds, on a worker, and sends it back to wait for the next.
    void run_ready(std::unique_ptr<WaitingConnection> connection);

    ConnectionLimits limits_;
    FramingLimits framing_;
    RequestProcessor process_;
    std::atomic<httplib::TaskQueue*> pool_{nullptr};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;  ///< for connections_
    std::map<std::string, std::size_t> connections_;
    std::mutex room_mutex_;  ///< for making room_
    std::unique_ptr<WaitingRoom> room_;
};

}  // namespace astral::scores
