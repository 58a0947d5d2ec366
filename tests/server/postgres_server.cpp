#include "postgres_server.h"

#include "raw_connection.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace astral::scores::testing {
namespace {

const char* const BIN = "/usr/lib/postgresql/15/bin/";
const char* const SUPERUSER = "astral";
// Throw-away data: durability is not needed and fsyncs would only slow the tests.
const std::vector<std::string> SERVER_SETTINGS = {
    "listen_addresses=127.0.0.1", "fsync=off",           "synchronous_commit=off", "full_page_writes=off",
    "logging_collector=off",      "max_connections=200", "shared_buffers=32MB",
};

/// The account the server runs as when the tests run as root: the project's test user, else Debian's own.
const passwd* unprivileged_user() {
    if (geteuid() != 0) return nullptr;
    for (const char* name : {"astral-test", "postgres"})
        if (const passwd* user = getpwnam(name)) return user;
    return nullptr;
}

/// In a forked child: become `user` (when given), then die with the test process.
void drop_to(const passwd* user) {
    if (user) {
        if (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) _exit(126);
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // after setuid, which clears it
}

std::vector<char*> argv_of(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

/// Runs a program to its end as `user`, its output into `log`; its exit status.
int run_as(const passwd* user, std::vector<std::string> args, const std::string& log) {
    pid_t pid = fork();
    if (pid == 0) {
        drop_to(user);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        std::vector<char*> argv = argv_of(args);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Reads the server's log from `fd` until it says it accepts connections; false when it ended first.
bool wait_until_ready(int fd) {
    std::unique_ptr<FILE, int (*)(FILE*)> lines(fdopen(fd, "r"), std::fclose);
    char line[1024];
    while (lines && std::fgets(line, sizeof line, lines.get()))
        if (std::string(line).find("ready to accept connections") != std::string::npos) return true;
    return false;
}

}  // namespace

bool testing_on_postgres() {
    const char* store = std::getenv("ASTRAL_TEST_STORE");
    return store && std::string(store) == "postgresql";
}

PostgresServer& PostgresServer::shared() {
    static PostgresServer* server = [] {
        auto* made = new PostgresServer();
        std::string error = made->start();
        if (!error.empty()) {
            std::fprintf(stderr, "cannot start PostgreSQL for the tests: %s\n", error.c_str());
            std::exit(1);
        }
        std::atexit([] { delete server; });
        return made;
    }();
    return *server;
}

std::string PostgresServer::start() {
    const passwd* user = unprivileged_user();
    if (geteuid() == 0 && !user) return "running as root, and no user astral-test or postgres to run it as";
    folder_ =
        (std::filesystem::temp_directory_path() / ("astral-postgres-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    if (user && chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0)
        return "cannot hand " + folder_ + " over";
    std::string data = folder_ + "/data", log = folder_ + "/initdb.log";
    if (run_as(user,
               {std::string(BIN) + "initdb", "-D", data, "-U", SUPERUSER, "-A", "trust", "-E", "UTF8",
                "--locale=C", "-N"},
               log) != 0)
        return "initdb failed, see " + log;

    port_ = free_loopback_port();
    std::vector<std::string> args = {std::string(BIN) + "postgres", "-D", data,   "-p",
                                     std::to_string(port_),         "-k", folder_};
    for (const std::string& setting : SERVER_SETTINGS) args.insert(args.end(), {"-c", setting});
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_ = fork();
    if (pid_ == 0) {
        drop_to(user);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv = argv_of(args);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    if (pid_ < 0 || !wait_until_ready(out[0]))
        return "the server did not start on port " + std::to_string(port_);
    return {};
}

PostgresServer::~PostgresServer() {
    if (pid_ > 0) {
        kill(pid_, SIGQUIT);  // immediate shutdown: nothing here needs to be kept
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

std::string PostgresServer::create_database() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::string base = "postgresql://" + std::string(SUPERUSER) + "@127.0.0.1:" + std::to_string(port_) + "/";
    std::string name = "test_" + std::to_string(++next_database_);
    PGconn* admin = PQconnectdb((base + "postgres").c_str());
    // The name is made here from a counter: nothing from outside reaches this statement.
    PGresult* made = PQexec(admin, ("CREATE DATABASE " + name).c_str());
    bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "CREATE DATABASE failed: %s\n", PQerrorMessage(admin));
    PQclear(made);
    PQfinish(admin);
    return base + name;
}

}  // namespace astral::scores::testing
