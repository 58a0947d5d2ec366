#pragma once
// A real HTTP server on 127.0.0.1 and an ephemeral port, run by the test process (plain, or TLS with a
// freshly made self-signed certificate that no client trusts), and a test world with the libcurl client
// installed. Waiting for a reply steps frames until it is there, with a generous bound.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/test_certificate.h"
#include <vector>

#include "engine/net/curl_http_client.h"
#include "support/test_world.h"

namespace astral::testing {

class LoopbackServer {
public:
    struct Received {
        std::string method;
        std::string path;
        std::string content_type;
        std::string body;
    };

    enum class Transport { plain, self_signed_tls };

    /// Every path answers 404 until told otherwise; answers and stalls can be changed while it runs.
    explicit LoopbackServer(Transport transport = Transport::plain)
        : tls_(transport == Transport::self_signed_tls), server_(make_server(tls_)) {
        auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            serve(request, response);
        };
        server_->Get(".*", handle);
        server_->Post(".*", handle);
        // One request per connection: stopping never waits on an idle one.
        server_->set_keep_alive_max_count(1);
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Stopping before the accept loop runs would not stop it.
        while (!server_->is_running()) std::this_thread::yield();
    }
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_->stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url() const {
        return (tls_ ? "https" : "http") + std::string("://127.0.0.1:") + std::to_string(port_);
    }

    /// Requests to `path` get `body` with `status`.
    void answer(const std::string& path, std::string body, int status = 200) {
        std::lock_guard lock(mutex_);
        routes_[path] = {std::move(body), status, false};
    }
    /// Requests to `path` get no answer until the server stops.
    void stall(const std::string& path) {
        std::lock_guard lock(mutex_);
        routes_[path] = {{}, 0, true};
    }
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

    /// A loopback port that nothing listens on.
    static int closed_port() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return ntohs(address.sin_port);
    }

private:
    struct Route {
        std::string body;
        int status = 200;
        bool stalled = false;
    };

    static std::unique_ptr<httplib::Server> make_server(bool tls) {
        if (!tls) return std::make_unique<httplib::Server>();
        testing::TestCertificate made = testing::make_test_certificate();
        auto server = std::make_unique<httplib::SSLServer>(made.certificate.get(), made.key.get());
        return server;
    }

    void serve(const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        received_.push_back(
            {request.method, request.path, request.get_header_value("Content-Type"), request.body});
        auto route = routes_.find(request.path);
        if (route == routes_.end()) {
            response.status = 404;
            return;
        }
        if (route->second.stalled) {
            released_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
            return;
        }
        response.status = route->second.status;
        response.set_content(route->second.body, "text/plain");
    }

    bool tls_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, Route> routes_;
    std::vector<Received> received_;
};

/// A test world with the libcurl client installed (short time-outs, so that a silent server fails fast).
class HttpWorldTest : public WorldTest {
protected:
    static constexpr HttpTimeouts kShortTimeouts{2.0f, 0.3f};

    CurlHttpClient* http = nullptr;

    void SetUp() override {
        WorldTest::SetUp();
        auto client = std::make_unique<CurlHttpClient>(kShortTimeouts);
        http = client.get();
        world.set_http(std::move(client));
    }

    /// Steps frames until `done` holds, waiting for network activity between them; false if it never does.
    bool step_until(const std::function<bool()>& done, int max_frames = 3000) {
        for (int i = 0; i < max_frames && !done(); ++i) {
            http->wait_for_activity(std::chrono::milliseconds(10));
            step();
        }
        return done();
    }
};

}  // namespace astral::testing
