#include "verifier_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace astral::scores {
namespace {

constexpr int POLL_INTERVAL_MS = 20;
constexpr rlim_t MAX_DESCRIPTORS = 64;

void limit(int resource, rlim_t value) {
    rlimit bound{value, value};
    setrlimit(resource, &bound);
}

/// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void become_verifier(const char* program, char* const* argv, char* const* envp, int input,
                                  int output, const ProcessLimits& limits) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    sigset_t none;  // the service blocks its stop signals in every thread; the game gets a clean mask
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A network namespace of its own has no interface but a down loopback; unprivileged, it needs a user
    // namespace too. Where the system refuses both, the run has no address to reach and no environment
    // anyway.
    unshare(CLONE_NEWUSER | CLONE_NEWNET);
    int null = open("/dev/null", O_WRONLY);
    if (dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 || null < 0 ||
        dup2(null, STDERR_FILENO) < 0)
        _exit(127);
    closefrom(STDERR_FILENO + 1);
    limit(RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds));
    if (limits.memory_mb > 0) limit(RLIMIT_AS, static_cast<rlim_t>(limits.memory_mb) << 20);
    limit(RLIMIT_FSIZE, 0);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_NOFILE, MAX_DESCRIPTORS);
    execve(program, argv, envp);
    _exit(127);
}

/// The recording in an anonymous in-memory file, read from its start.
int memory_file(const std::string& input) {
    int fd = memfd_create("replay", MFD_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t written = 0;
    while (written < input.size()) {
        ssize_t n = write(fd, input.data() + written, input.size() - written);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    lseek(fd, 0, SEEK_SET);
    return fd;
}

/// Reads the child's output until it has exited (its wait status in `status`), the limits run out or `cancel`
/// is set (then `status` stays empty).
ProcessRun::End collect(int fd, pid_t pid, const ProcessLimits& limits, const std::atomic<bool>* cancel,
                        std::string& output, std::optional<int>& status) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.wall_seconds);
    char buffer[1024];
    while (true) {
        if (cancel && *cancel) return ProcessRun::End::cancelled;
        if (std::chrono::steady_clock::now() >= deadline) return ProcessRun::End::timed_out;
        pollfd ready{fd, POLLIN, 0};
        if (fd >= 0 && poll(&ready, 1, POLL_INTERVAL_MS) > 0) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<std::size_t>(n));
                if (output.size() > limits.output_bytes) return ProcessRun::End::too_much_output;
                continue;
            }
            if (n == 0) fd = -1;  // closed: wait for the exit below
        } else if (fd < 0) {
            int wait_status = 0;
            if (waitpid(pid, &wait_status, WNOHANG) == pid) {
                status = wait_status;
                return WIFEXITED(wait_status) ? ProcessRun::End::exited : ProcessRun::End::signalled;
            }
            poll(nullptr, 0, POLL_INTERVAL_MS);
        }
    }
}

}  // namespace

ProcessRun run_limited(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input, const ProcessLimits& limits, const std::atomic<bool>* cancel,
                       const std::vector<std::string>& pass_environment) {
    ProcessRun run;
    std::vector<std::string> environment;
    for (const std::string& name : pass_environment)
        if (const char* value = std::getenv(name.c_str())) environment.push_back(name + "=" + value);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int input_fd = memory_file(input);
    int out[2];
    if (input_fd < 0) return run;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(input_fd);
        return run;
    }
    pid_t pid = fork();
    if (pid == 0) become_verifier(program.c_str(), argv.data(), envp.data(), input_fd, out[1], limits);
    close(input_fd);
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return run;
    }
    std::optional<int> status;
    run.end = collect(out[0], pid, limits, cancel, run.output, status);
    close(out[0]);
    if (!status) {
        kill(pid, SIGKILL);
        int killed = 0;
        waitpid(pid, &killed, 0);
        status = killed;
    }
    run.status = WIFEXITED(*status) ? WEXITSTATUS(*status) : WTERMSIG(*status);
    return run;
}

}  // namespace astral::scores
