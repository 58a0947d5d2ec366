#include "connection_guard.h"

#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

namespace astral::scores {
namespace {

constexpr std::size_t READ_CHUNK = 4096;
constexpr ssize_t TIMED_OUT = -2;
/// How often a connection waiting for its next request looks whether the service is stopping.
constexpr std::int64_t STOP_CHECK_MS = 100;
/// What is read and dropped, at most, after a refused request so that its client sees the reply.
constexpr std::size_t LINGER_BYTES = 256 * 1024;
constexpr std::int64_t LINGER_PAUSE_MS = 50;
/// How long a worker waits for a client's next request before it hands the connection to the waiting room.
constexpr std::int64_t FAST_PATH_MS = 2;

std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool wait_for(int socket, short events, std::int64_t timeout_ms) {
    pollfd entry{socket, events, 0};
    return ::poll(&entry, 1, static_cast<int>(std::max<std::int64_t>(timeout_ms, 0))) > 0;
}

void address_of(int socket, bool peer, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? getpeername(socket, raw, &length) : getsockname(socket, raw, &length)) != 0) return;
    char host[NI_MAXHOST], service[NI_MAXSERV];
    if (getnameinfo(raw, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV))
        return;
    ip = host;
    port = std::atoi(service);
}

const char* reason_of(int status) {
    return status == 408 ? "Request Timeout" : "Request Header Fields Too Large";
}

/// The connection as the HTTP library reads and writes it, counting what arrives against the limits.
class GuardedStream : public httplib::Stream {
public:
    /// `received`: bytes of the connection already read (by the waiting room).
    GuardedStream(int socket, SSL* tls, const ConnectionLimits& limits, std::string received = {})
        : socket_(socket), tls_(tls), limits_(limits), buffer_(std::move(received)), end_(buffer_.size()) {}

    /// What was read and not yet handled (the start of a next request).
    std::string take_unread() { return buffer_.substr(start_, end_ - start_); }

    /// Reads for up to `wait_ms` until a whole next request is buffered; false when none is by then (or
    /// the peer left: see ended()).
    bool next_is_whole(std::int64_t wait_ms, const FramingLimits& framing) {
        std::int64_t give_up = steady_ms() + wait_ms;
        while (!request_is_whole(std::string_view(buffer_).substr(start_, end_ - start_), framing)) {
            std::int64_t left = give_up - steady_ms();
            if (left <= 0 || fill(left) <= 0) return false;
        }
        return true;
    }

    /// Waits up to `timeout_ms` for the first byte of a request (false when none came or the peer left),
    /// then starts that request's budget and deadline.
    bool next_request(std::int64_t timeout_ms, std::int64_t request_timeout_ms,
                      const std::atomic<bool>& stop) {
        std::int64_t give_up = steady_ms() + timeout_ms;
        while (buffered() == 0) {
            if (stop) return false;
            std::int64_t left = give_up - steady_ms();
            if (left <= 0) return false;
            ssize_t got = fill(std::min(left, STOP_CHECK_MS));
            if (got == 0 || got == -1) return false;
        }
        deadline_ms_ = steady_ms() + request_timeout_ms;
        in_head_ = true;
        head_bytes_ = body_bytes_ = header_lines_ = line_length_ = 0;
        return true;
    }

    int refused_status() const { return refused_status_; }
    bool ended() const { return refused_status_ != 0 || broken_ || overrun_ || close_after_reply_; }
    /// The peer may still be sending what was not read.
    bool left_unread() const { return !broken_ && (refused_status_ != 0 || overrun_ || close_after_reply_); }

    /// Lets the peer read the reply before the connection closes: without this, closing with unread data
    /// resets the connection and the reply may be lost. Reads and drops at most `max_bytes` for `time_ms`,
    /// and stops as soon as the peer pauses.
    void linger(std::size_t max_bytes, std::int64_t time_ms) {
        ::shutdown(socket_, SHUT_WR);
        std::int64_t give_up = steady_ms() + time_ms;
        char sink[READ_CHUNK];
        for (std::size_t dropped = 0; dropped < max_bytes;) {
            if (!wait_for(socket_, POLLIN, std::min(LINGER_PAUSE_MS, give_up - steady_ms()))) return;
            ssize_t got = ::recv(socket_, sink, sizeof sink, 0);
            if (got <= 0) return;
            dropped += static_cast<std::size_t>(got);
        }
    }
    void close_after_reply() { close_after_reply_ = true; }

    bool is_readable() const override { return buffered() > 0 || wait_for(socket_, POLLIN, time_left()); }
    bool is_writable() const override { return !broken_; }

    ssize_t read(char* ptr, size_t size) override {
        if (refused_status_ || broken_ || overrun_) return -1;
        if (buffered() == 0) {
            ssize_t got = fill(time_left());
            if (got == TIMED_OUT) return refuse(408);
            if (got <= 0) return got;
        }
        std::size_t n = std::min(size, buffered());
        if (in_head_) {
            n = take_head(n);
        } else if ((body_bytes_ += n) > limits_.max_body_bytes) {
            overrun_ = true;  // a body past the limit is not read on; the reply can still be sent
            return -1;
        }
        if (refused_status_) return -1;
        std::copy_n(buffer_.data() + start_, n, ptr);
        start_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (refused_status_) return static_cast<ssize_t>(size);  // the library's reply to a refusal: dropped
        return send_all(ptr, size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address_of(socket_, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address_of(socket_, false, ip, port);
    }
    int socket() const override { return socket_; }

private:
    std::size_t buffered() const { return end_ - start_; }
    bool tls_pending() const { return tls_ && SSL_pending(tls_) > 0; }
    std::int64_t time_left() const { return deadline_ms_ - steady_ms(); }

    /// Reads what arrives within `timeout_ms` into the buffer: the count, 0 when the peer closed, -1 on an
    /// error, TIMED_OUT when nothing came.
    ssize_t fill(std::int64_t timeout_ms) {
        if (start_ == end_) start_ = end_ = 0;
        if (buffer_.size() - end_ < READ_CHUNK) buffer_.resize(end_ + READ_CHUNK);
        char* into = buffer_.data() + end_;
        ssize_t got = -1;
        if (tls_) {
            if (!tls_pending() && !wait_for(socket_, POLLIN, timeout_ms)) return TIMED_OUT;
            got = SSL_read(tls_, into, static_cast<int>(READ_CHUNK));
        } else {
            // Most requests are already there: try first, and wait only when nothing is.
            got = ::recv(socket_, into, READ_CHUNK, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait_for(socket_, POLLIN, timeout_ms)) return TIMED_OUT;
                got = ::recv(socket_, into, READ_CHUNK, MSG_DONTWAIT);
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return TIMED_OUT;
            }
        }
        if (got <= 0) {
            broken_ = true;
            return got < 0 ? -1 : 0;
        }
        end_ += static_cast<std::size_t>(got);
        return got;
    }

    /// How many of the next `n` bytes belong to the head; refuses the request when the head is too big.
    std::size_t take_head(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            char byte = buffer_[start_ + i];
            bool too_big = ++head_bytes_ > limits_.max_head_bytes;
            if (byte == '\n') {
                if (line_length_ == 0) {
                    in_head_ = false;
                    return i + 1;
                }
                too_big = too_big || ++header_lines_ > limits_.max_header_lines + 1;  // + the request line
                line_length_ = 0;
            } else if (byte != '\r') {
                ++line_length_;
            }
            if (too_big) {
                refuse(431);
                return 0;
            }
        }
        return n;
    }

    ssize_t refuse(int status) {
        refused_status_ = status;
        std::string body = status == 408 ? "the request took too long" : "request headers too large";
        std::string reply =
            "HTTP/1.1 " + std::to_string(status) + " " + reason_of(status) +
            "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\nConnection: close\r\n\r\n" + body;
        send_all(reply.data(), reply.size());
        return -1;
    }

    ssize_t send_all(const char* ptr, std::size_t size) {
        std::size_t sent = 0;
        while (sent < size && !broken_) {
            ssize_t n = tls_ ? SSL_write(tls_, ptr + sent, static_cast<int>(size - sent))
                             : ::send(socket_, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n <= 0)
                broken_ = true;
            else
                sent += static_cast<std::size_t>(n);
        }
        return broken_ ? -1 : static_cast<ssize_t>(size);
    }

    int socket_;
    SSL* tls_;
    const ConnectionLimits& limits_;
    std::string buffer_;
    std::size_t start_ = 0, end_ = 0;
    std::int64_t deadline_ms_ = 0;
    bool in_head_ = true;
    std::size_t head_bytes_ = 0, body_bytes_ = 0, header_lines_ = 0, line_length_ = 0;
    int refused_status_ = 0;
    bool broken_ = false;
    bool overrun_ = false;
    bool close_after_reply_ = false;
};

thread_local GuardedStream* current_stream = nullptr;

struct TlsFree {
    void operator()(SSL* tls) const {
        SSL_shutdown(tls);
        SSL_free(tls);
    }
};

}  // namespace

int ConnectionGuard::refused_status() {
    return current_stream ? current_stream->refused_status() : 0;
}

void ConnectionGuard::close_after_reply() {
    if (current_stream) current_stream->close_after_reply();
}

bool ConnectionGuard::enter(const std::string& address) {
    std::lock_guard lock(mutex_);
    return ++connections_[address] <= limits_.connections_per_address;
}

void ConnectionGuard::leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto entry = connections_.find(address);
    if (entry != connections_.end() && --entry->second == 0) connections_.erase(entry);
}

ConnectionGuard::ConnectionGuard(ConnectionLimits limits)
    : limits_(limits), framing_{limits.max_head_bytes, limits.max_header_lines, limits.max_body_bytes} {}

ConnectionGuard::~ConnectionGuard() {
    stop();
}

void ConnectionGuard::stop() {
    stopping_ = true;
    WaitingRoom* room = nullptr;
    {
        std::lock_guard lock(room_mutex_);
        room = room_.get();
    }
    // Outside the lock: closing the waiting connections counts them out of their addresses' shares.
    if (room) room->stop();
}

void ConnectionGuard::serve(int socket, SSL_CTX* tls) {
    std::string address;
    int port = 0;
    address_of(socket, true, address, port);
    bool within_share = enter(address);
    httplib::TaskQueue* pool = pool_;
    if (tls || !pool) return serve_here(socket, tls, address, within_share);
    {
        std::lock_guard lock(room_mutex_);
        if (!room_) {
            room_ = std::make_unique<WaitingRoom>(
                framing_, [this, pool](std::unique_ptr<WaitingConnection> ready) {
                    // The task queue takes copyable tasks only: the connection travels as a raw pointer.
                    WaitingConnection* raw = ready.release();
                    pool->enqueue([this, raw] { run_ready(std::unique_ptr<WaitingConnection>(raw)); });
                });
            if (stopping_) room_->stop();
        }
    }
    auto connection = std::make_unique<WaitingConnection>();
    connection->socket = socket;
    connection->address = address;
    connection->within_share = within_share;
    connection->request_time_ms = within_share ? limits_.request_timeout_ms : limits_.busy_timeout_ms;
    connection->idle_until_ms = steady_ms() + connection->request_time_ms;
    connection->on_close = [this, address] { leave(address); };
    room_->add(std::move(connection));
}

void ConnectionGuard::run_ready(std::unique_ptr<WaitingConnection> connection) {
    GuardedStream stream(connection->socket, nullptr, limits_, std::move(connection->received));
    current_stream = &stream;
    std::int64_t left = connection->first_byte_ms + connection->request_time_ms - steady_ms();
    std::int64_t request_time = std::max(left, limits_.busy_timeout_ms);
    bool keep = true;
    // A busy client's next request usually follows its reply at once: it is served here when it comes
    // within FAST_PATH_MS, and the connection goes back to the waiting room otherwise.
    do {
        bool last = ++connection->requests_served >= limits_.max_requests_per_connection || stopping_;
        bool closed = false;
        keep = stream.next_request(0, request_time, stopping_) && process_(stream, last, closed) && !closed &&
               !last && !stream.ended();
        request_time = connection->request_time_ms;
    } while (keep && stream.next_is_whole(FAST_PATH_MS, framing_));
    current_stream = nullptr;
    if (!keep || stream.ended()) {
        if (stream.left_unread()) stream.linger(LINGER_BYTES, limits_.busy_timeout_ms);
        return;  // the connection closes with `connection`
    }
    std::int64_t now = steady_ms();
    connection->received = stream.take_unread();
    connection->first_byte_ms = connection->received.empty() ? 0 : now;
    connection->idle_until_ms =
        now + (connection->within_share ? limits_.idle_timeout_ms : limits_.busy_timeout_ms);
    room_->add(std::move(connection));
}

void ConnectionGuard::serve_here(int socket, SSL_CTX* tls_context, const std::string& address,
                                 bool within_share) {
    std::unique_ptr<SSL, TlsFree> tls;
    if (tls_context) {
        tls.reset(SSL_new(tls_context));
        if (tls && (SSL_set_fd(tls.get(), socket) != 1 || SSL_accept(tls.get()) != 1)) tls.reset();
    }
    if (!tls_context || tls) {
        GuardedStream stream(socket, tls.get(), limits_);
        current_stream = &stream;
        std::int64_t request_timeout = within_share ? limits_.request_timeout_ms : limits_.busy_timeout_ms;
        std::int64_t wait = request_timeout;  // for the first request
        for (std::size_t served = 0; served < limits_.max_requests_per_connection; ++served) {
            if (!stream.next_request(wait, request_timeout, stopping_)) break;
            bool closed = false;
            bool last = served + 1 == limits_.max_requests_per_connection || stopping_;
            if (!process_(stream, last, closed) || closed || last || stream.ended()) break;
            wait = within_share ? limits_.idle_timeout_ms : limits_.busy_timeout_ms;
        }
        current_stream = nullptr;
        if (!tls && stream.left_unread()) stream.linger(LINGER_BYTES, limits_.busy_timeout_ms);
    }
    tls.reset();
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    leave(address);
}

}  // namespace astral::scores
