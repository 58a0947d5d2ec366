#pragma once
// Where plain-HTTP connections wait, without a worker, until a whole request has arrived.
//
// Design note: the HTTP library gives each connection a worker thread for as long as it is open, so a client
// that sends slowly, or keeps an idle connection, holds a worker. Here one thread watches every waiting
// connection with epoll and reads what comes; a connection goes to a worker only once a whole request is
// in its buffer (see request_is_whole), and comes back after the reply when it stays open. A request not
// whole by its deadline gets 408; a connection idle past its time is closed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "request_framing.h"

namespace astral::scores {

struct WaitingConnection {
    int socket = -1;
    std::string address;  ///< the peer's, for its share of connections
    bool within_share = true;
    std::string received;  ///< bytes read and not yet handled
    std::size_t requests_served = 0;
    std::int64_t idle_until_ms = 0;    ///< closed when no byte came by then
    std::int64_t request_time_ms = 0;  ///< how long a request may take from its first byte
    std::int64_t first_byte_ms = 0;    ///< of the request under way; 0 before one starts
    std::function<void()> on_close;    ///< runs when the connection is closed

    ~WaitingConnection();
};

class WaitingRoom {
public:
    using Handler = std::function<void(std::unique_ptr<WaitingConnection>)>;

    /// `ready` gets each connection with a whole request, on the room's thread (it should hand it on).
    WaitingRoom(FramingLimits limits, Handler ready);
    /// Stops and closes every waiting connection.
    ~WaitingRoom();

    /// Watches `connection` until its request is whole (at once when it already is); closes it when the
    /// room has stopped.
    void add(std::unique_ptr<WaitingConnection> connection);
    /// Closes every waiting connection and ends the thread; later connections are closed as they come.
    void stop();

private:
    void run();
    /// Reads what `connection` has; false when it closed or failed.
    bool read_from(WaitingConnection& connection);
    void hand_on(int socket);
    void expire(std::int64_t now_ms);

    FramingLimits limits_;
    Handler ready_;
    int epoll_ = -1;
    int wake_ = -1;  ///< an eventfd that interrupts the wait to stop
    std::mutex mutex_;
    std::map<int, std::unique_ptr<WaitingConnection>> waiting_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace astral::scores
