#pragma once
// Serves one accepted connection with bounds the HTTP library does not set itself: the request line and
// headers together are at most `max_head_bytes` in at most `max_header_lines` lines (else 431), a request
// must arrive whole within `request_timeout_ms` of its first byte (else 408), an idle keep-alive connection
// is closed after `idle_timeout_ms`, and no body is read past `max_body_bytes`. An address that already
// holds `connections_per_address` connections may open more, but those must send each request at once
// (`busy_timeout_ms`), so that slow clients from one address cannot hold the pool of workers.

#include <openssl/ssl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace httplib {
class Stream;
}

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
    explicit ConnectionGuard(ConnectionLimits limits) : limits_(limits) {}

    /// Serves requests on `socket` (over TLS with `tls` when given) until the connection ends, then closes
    /// it.
    void serve(int socket, SSL_CTX* tls, const RequestProcessor& process);

    /// Ends idle connections and refuses further requests; those under way finish.
    void stop() { stopping_ = true; }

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

    ConnectionLimits limits_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::map<std::string, std::size_t> connections_;
};

}  // namespace astral::scores
