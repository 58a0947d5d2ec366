#include "scenario/score_server_process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace astral {

ScoreServerProcess::ScoreServerProcess() {
    db_ = (std::filesystem::temp_directory_path() / ("astral-scenario-" + std::to_string(getpid()) + ".db"))
              .string();
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test process, even when that one crashes: left running, it would hold the test
        // runner's output open and stall the whole test run.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::string binary = std::string(ASTRAL_BINARY_DIR) + "/astral-scores";
        execl(binary.c_str(), binary.c_str(), "--port", "0", "--db", db_.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // The service prints "astral-scores listening on URL" once it accepts connections.
    FILE* lines = fdopen(out[0], "r");
    char line[256];
    const std::string prefix = "astral-scores listening on ";
    if (lines && std::fgets(line, sizeof line, lines)) {
        std::string text(line);
        if (text.rfind(prefix, 0) == 0)
            url_ = text.substr(prefix.size(), text.find_last_not_of("\r\n") + 1 - prefix.size());
    }
    if (lines) std::fclose(lines);
}

ScoreServerProcess::~ScoreServerProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db_ + suffix, ignored);
}

}  // namespace astral
