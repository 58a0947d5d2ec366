// astral-scores: runs the highscore service until SIGTERM or SIGINT, then lets the requests under way finish
// and closes the database.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "score_service.h"
#include "server_options.h"

namespace {

using astral::scores::ScoreService;

/// Blocks the stop signals in this thread and every thread it starts later, so only `sigwait` sees them.
sigset_t block_stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

/// The game program installed beside this one.
std::string program_beside_this_one(const std::string& name) {
    char path[4096];
    ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0) return name;
    std::string self(path, static_cast<std::size_t>(size));
    return self.substr(0, self.rfind('/') + 1) + name;
}

int run(astral::scores::ServerOptions options) {
    if (options.service.verify && options.service.verifier.program.empty())
        options.service.verifier.program = program_beside_this_one("astral");
    sigset_t stop_signals = block_stop_signals();
    std::string error;
    std::unique_ptr<ScoreService> service = ScoreService::create(options.service, error);
    if (!service) {
        std::fprintf(stderr, "astral-scores: %s\n", error.c_str());
        return 1;
    }
    const std::string& address = options.service.bind_address;
    if (!astral::scores::is_loopback_address(address) && options.service.cert_file.empty())
        std::fprintf(stderr, "astral-scores: warning: plain HTTP on %s; use --cert and --key for HTTPS\n",
                     address.c_str());
    std::printf("astral-scores listening on %s\n", service->url().c_str());
    std::fflush(stdout);

    std::thread stopper([&] {
        int received = 0;
        sigwait(&stop_signals, &received);
        service->stop();
    });
    bool served = service->serve();
    // When serving ended by itself, wake the stopper so it can be joined.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    service.reset();
    std::fprintf(stderr, "astral-scores: stopped, database closed\n");
    return served ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    astral::scores::ServerOptions options;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (auto error = astral::scores::parse_server_options(args, options)) {
        std::fprintf(stderr, "astral-scores: %s\n%s", error->c_str(), astral::scores::server_usage().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", astral::scores::server_usage().c_str());
        return 0;
    }
    return run(options);
}
