// The yardstick for the score service's read path: cpp-httplib on the same thread pool, answering
// GET /GetHighscore.php with a fixed table of ten rows and doing nothing else.
//
//   astral-bare-http PORT THREADS

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: astral-bare-http PORT THREADS\n");
        return 2;
    }
    int port = std::atoi(argv[1]);
    std::size_t threads = static_cast<std::size_t>(std::atoi(argv[2]));
    std::string table;
    for (int row = 10; row >= 1; --row) table += "Pilot " + std::to_string(row) + "\n" + std::to_string(row * 100000) + "\n";
    httplib::Server http;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(100);
    http.Get("/GetHighscore.php", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(table, "text/plain; charset=utf-8");
    });
    std::printf("astral-bare-http listening on http://127.0.0.1:%d\n", port);
    std::fflush(stdout);
    return http.listen("127.0.0.1", port) ? 0 : 1;
}
