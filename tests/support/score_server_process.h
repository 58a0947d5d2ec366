#pragma once
// A running `astral-scores` program on a loopback port of its choosing, for tests that talk to the real
// process. It dies with the test process, even when that one crashes: left running, it would hold the test
// runner's output open and stall the whole test run.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace astral::testing {

class ScoreServerProcess {
public:
    /// Starts `program` on the database `db_path` (with `options` after), its standard error going to
    /// `log_path` when one is given.
    ScoreServerProcess(const std::string& program, const std::string& db_path,
                       const std::string& log_path = {}, std::vector<std::string> options = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            if (!log_path.empty()) {
                int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                if (log >= 0) dup2(log, STDERR_FILENO);
            }
            std::vector<std::string> args = {program, "--port", "0", "--db", db_path};
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        if (pid_ > 0) read_address(out[0]);
        close(out[0]);
    }
    ~ScoreServerProcess() { stop(SIGKILL); }
    ScoreServerProcess(const ScoreServerProcess&) = delete;
    ScoreServerProcess& operator=(const ScoreServerProcess&) = delete;

    /// The service's base address, empty when it did not start.
    const std::string& url() const { return url_; }

    /// Sends `signal` and returns the exit status, or -1 when the program did not exit normally.
    int stop(int signal) {
        if (pid_ <= 0) return -1;  // never kill(-1, ...): that would signal every process of the user
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // The service prints "astral-scores listening on URL" once it accepts connections.
    void read_address(int fd) {
        FILE* lines = fdopen(dup(fd), "r");
        char line[256];
        const std::string prefix = "astral-scores listening on ";
        if (lines && std::fgets(line, sizeof line, lines) && std::string(line).rfind(prefix, 0) == 0) {
            url_ = std::string(line).substr(prefix.size());
            while (!url_.empty() && (url_.back() == '\n' || url_.back() == '\r')) url_.pop_back();
        }
        if (lines) std::fclose(lines);
    }

    pid_t pid_ = -1;
    std::string url_;
};

}  // namespace astral::testing
