/*
 * Holds open connections on one epoll thread until their requests are whole, then passes them to
 * the `ready_` handler. `add` files a connection in `waiting_` and arms its socket; `run` sends
 * each event to `hand_on`, which reads and then drops, re-arms or releases the connection, and
 * regularly calls `expire` for late ones. The map owns the waiting connections, and erasing an
 * entry is what closes its socket. `mutex_` guards the map, since `add` may run on other threads.
 */
#include "waiting_room.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace astral::scores {
namespace {

constexpr int SWEEP_MS = 50;  ///< how often deadlines are looked at
constexpr std::size_t READ_CHUNK = 4096;
constexpr int MAX_EVENTS = 256;

// The clock behind every deadline here, so `idle_until_ms` must be set from the same steady clock,
// not from the time of day.
std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One attempt that never blocks, because `expire` calls it with the lock held. The Content-Length
// of 25 must match the body text.
void send_timeout_reply(int socket) {
    static const std::string reply =
        "HTTP/1.1 408 Request Timeout\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 25\r\n"
        "Connection: close\r\n\r\nthe request took too long";
    ::send(socket, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

WaitingConnection::~WaitingConnection() {
    // A negative socket is left alone, but `on_close` still runs.
    if (socket >= 0) {
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }
    if (on_close) on_close();
}

WaitingRoom::WaitingRoom(FramingLimits limits, Handler ready)
    : limits_(limits),
      ready_(std::move(ready)),
      epoll_(epoll_create1(EPOLL_CLOEXEC)),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    // Started last, since the thread uses the epoll set and the members at once.
    thread_ = std::thread([this] { run(); });
}

WaitingRoom::~WaitingRoom() {
    stop();
    ::close(wake_);
    ::close(epoll_);
}

void WaitingRoom::stop() {
    if (stopping_.exchange(true)) return;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_, &one, sizeof one);
    // Joining comes before clearing, so the thread is done with the map. Calling `stop` from the
    // `ready_` handler on the room's thread would make that thread join itself.
    thread_.join();
    std::lock_guard lock(mutex_);
    waiting_.clear();
}

void WaitingRoom::add(std::unique_ptr<WaitingConnection> connection) {
    if (stopping_) return;  // closed by its destructor
    // A request already whole is handed over on the caller's thread, not the room's.
    if (request_is_whole(connection->received, limits_)) return ready_(std::move(connection));
    int socket = connection->socket;
    {
        // Filed before epoll knows the socket: an event for an unfiled socket would be ignored,
        // and its one shot used up.
        std::lock_guard lock(mutex_);
        waiting_[socket] = std::move(connection);
    }
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    event.data.fd = socket;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event) != 0) {
        std::lock_guard lock(mutex_);
        waiting_.erase(socket);
    }
}

void WaitingRoom::run() {
    std::vector<epoll_event> events(MAX_EVENTS);
    std::int64_t next_sweep = steady_ms() + SWEEP_MS;
    while (!stopping_) {
        int count = epoll_wait(epoll_, events.data(), MAX_EVENTS, SWEEP_MS);
        for (int i = 0; i < count; ++i)
            if (events[i].data.fd != wake_) hand_on(events[i].data.fd);
        // Checked by the clock, not by an empty wait, so steady traffic cannot put off the sweep.
        if (std::int64_t now = steady_ms(); now >= next_sweep) {
            expire(now);
            next_sweep = now + SWEEP_MS;
        }
    }
}

void WaitingRoom::hand_on(int socket) {
    std::unique_ptr<WaitingConnection> connection;
    {
        std::lock_guard lock(mutex_);
        auto entry = waiting_.find(socket);
        if (entry == waiting_.end()) return;
        if (!read_from(*entry->second)) {
            epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
            waiting_.erase(entry);  // closed by its destructor
            return;
        }
        if (!request_is_whole(entry->second->received, limits_)) {
            epoll_event event{};
            event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
            event.data.fd = socket;
            epoll_ctl(epoll_, EPOLL_CTL_MOD, socket, &event);
            return;
        }
        // Must come before the handover: a connection that returns through `add` with its socket
        // still registered would fail to register and be closed.
        epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
        connection = std::move(entry->second);
        waiting_.erase(entry);
    }
    // Called without the lock, as the handler may call `add`, which takes it.
    ready_(std::move(connection));
}

bool WaitingRoom::read_from(WaitingConnection& connection) {
    char chunk[READ_CHUNK];
    for (;;) {
        ssize_t got = ::recv(connection.socket, chunk, sizeof chunk, MSG_DONTWAIT);
        // The peer has closed its side, so the connection is dropped even if part of a request has
        // arrived.
        if (got == 0) return false;
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        if (connection.first_byte_ms == 0) connection.first_byte_ms = steady_ms();
        connection.received.append(chunk, static_cast<std::size_t>(got));
        // Enough to decide: the worker refuses what is over the limits without more.
        if (connection.received.size() > limits_.max_head_bytes + limits_.max_body_bytes) return true;
    }
}

void WaitingRoom::expire(std::int64_t now_ms) {
    std::lock_guard lock(mutex_);
    for (auto entry = waiting_.begin(); entry != waiting_.end();) {
        WaitingConnection& connection = *entry->second;
        bool started = connection.first_byte_ms != 0;
        // Further bytes do not extend the time: with a first byte at 1000 and 5000 allowed, the
        // request is late from 6001.
        bool late = started ? now_ms > connection.first_byte_ms + connection.request_time_ms
                            : now_ms > connection.idle_until_ms;
        if (!late) {
            ++entry;
            continue;
        }
        if (started) send_timeout_reply(connection.socket);
        epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.socket, nullptr);
        // Runs `on_close` with `mutex_` held, so that callback must not call `add`.
        entry = waiting_.erase(entry);
    }
}

}  // namespace astral::scores
