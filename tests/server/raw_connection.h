#pragma once
// A TCP connection to a loopback port, plain or TLS (not verified: loopback only), for sending requests byte
// by byte, malformed or slow, as an abusive client would, and reading what comes back.

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace astral::scores::testing {

/// A port on 127.0.0.1 that was free a moment ago.
inline int free_loopback_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class RawConnection {
public:
    enum class Transport { plain, tls };

    explicit RawConnection(int port, Transport transport = Transport::plain)
        : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (connected_ && transport == Transport::tls) {
            context_ = SSL_CTX_new(TLS_client_method());
            tls_ = SSL_new(context_);
            SSL_set_fd(tls_, fd_);
            connected_ = SSL_connect(tls_) == 1;
        }
    }
    ~RawConnection() {
        if (tls_) SSL_free(tls_);
        if (context_) SSL_CTX_free(context_);
        close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }

    /// Sends what the socket takes; false once the server has closed the connection.
    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            ssize_t n = tls_ ? SSL_write(tls_, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                             : ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    /// What the server sends until it closes the connection, `timeout` passes or (with `head_only`) the
    /// head of a reply is in.
    std::string receive(std::chrono::milliseconds timeout = std::chrono::seconds(5), bool head_only = false) {
        std::string received;
        auto give_up = std::chrono::steady_clock::now() + timeout;
        char buffer[4096];
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                give_up - std::chrono::steady_clock::now());
            pollfd entry{fd_, POLLIN, 0};
            bool pending = tls_ && SSL_pending(tls_) > 0;
            if (!pending && (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0))
                break;
            ssize_t n = tls_ ? SSL_read(tls_, buffer, sizeof buffer) : recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
            if (head_only && received.find("\r\n\r\n") != std::string::npos) break;
        }
        return received;
    }

    /// The status of the first reply ("HTTP/1.1 431 ..." gives 431), 0 when none came.
    int status(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::string reply = receive(timeout, true);
        return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(reply.substr(9, 3)) : 0;
    }

private:
    int fd_;
    bool connected_ = false;
    SSL_CTX* context_ = nullptr;
    SSL* tls_ = nullptr;
};

}  // namespace astral::scores::testing
