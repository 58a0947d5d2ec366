#pragma once
// A running `astral-scores` program on a loopback port of its choosing, for tests that talk to the real process.
// It dies with the test process, even when that one crashes: left running, it would hold the test runner's output
// open and stall the whole test run.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace astral::testing {

class ScoreServerProcess {
public:
    /// Starts `program` on the database `db_path` (with `options` after), its standard error going to
    /// `log_path` when one is given.
    ScoreServerProcess(const std::string& program, const std::string& db_path, const std::string& log_path = {},
                       const std::vector<std::string>& options = {})
        : ScoreServerProcess(program, db_path, options, log_path, false) {}
    /// Starts `program` on `db_path` with further options; its standard error is read by wait_for_log.
    ScoreServerProcess(const std::string& program, const std::string& db_path,
                       const std::vector<std::string>& args)
        : ScoreServerProcess(program, db_path, args, {}, true) {}
    ~ScoreServerProcess() {
        stop(SIGKILL);
        if (log_ >= 0) close(log_);
    }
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

    /// Reads the service's log until a line (of all read so far) contains `text` (true), or `timeout_ms`
    /// passes without one, or the log ends. The line is kept in `found` when one is given. The log is read
    /// only here: a test that makes the service write much must read it on the way.
    bool wait_for_log(const std::string& text, int timeout_ms, std::string* found = nullptr) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (log_ >= 0) {
            for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                lines_.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 1);
            }
            for (const std::string& line : lines_) {
                if (line.find(text) == std::string::npos) continue;
                if (found) *found = line;
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{log_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            ssize_t n = read(log_, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<size_t>(n));
        }
        return false;
    }

private:
    ScoreServerProcess(const std::string& program, const std::string& db_path,
                       const std::vector<std::string>& args, const std::string& log_path, bool capture_log) {
        int out[2], err[2] = {-1, -1};
        if (pipe(out) != 0 || (capture_log && pipe(err) != 0)) return;
        std::vector<std::string> all = {program, "--port", "0", "--db", db_path};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            if (capture_log) {
                dup2(err[1], STDERR_FILENO);
                close(err[0]);
                close(err[1]);
            }
            if (!log_path.empty()) {
                int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
                if (log >= 0) dup2(log, STDERR_FILENO);
            }
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        if (capture_log) {
            close(err[1]);
            log_ = err[0];
        }
        if (pid_ > 0) read_address(out[0]);
        close(out[0]);
    }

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
    int log_ = -1;                    ///< the service's standard error, when it is read here
    std::string pending_;             ///< read from it, not yet a whole line
    std::vector<std::string> lines_;  ///< its whole lines so far
};

}  // namespace astral::testing
