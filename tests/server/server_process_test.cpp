// The `astral-scores` program itself: started as a process, stopped by a signal, started again on its file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "score_server_fixture.h"

extern char** environ;

namespace astral::scores::testing {
namespace {

/// A running `astral-scores` on a loopback port of its choosing; its standard error goes to `log_path`.
class ServerProcess {
public:
    ServerProcess(const std::string& db_path, const std::string& log_path) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_path.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::string program = ASTRAL_SCORES_PROGRAM;
        std::vector<std::string> args = {program, "--port", "0", "--db", db_path};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        read_address(out[0]);
        close(out[0]);
    }
    ~ServerProcess() {
        if (pid_ > 0) stop(SIGKILL);
    }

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
    void read_address(int fd) {
        FILE* out = fdopen(dup(fd), "r");
        char line[256];
        const std::string prefix = "astral-scores listening on ";
        if (out && std::fgets(line, sizeof line, out) && std::string(line).rfind(prefix, 0) == 0) {
            url_ = std::string(line).substr(prefix.size());
            while (!url_.empty() && url_.back() == '\n') url_.pop_back();
        }
        if (out) std::fclose(out);
    }

    pid_t pid_ = -1;
    std::string url_;
};

TEST(ServerProcess, EachStopSignalEndsItCleanlyAndTheGamesStay) {
    TempFolder folder;
    const std::string db = (folder.path() / "scores.db").string();
    const std::string log = (folder.path() / "server.log").string();
    std::string expected_table;
    for (int signal : {SIGTERM, SIGINT}) {
        ServerProcess server(db, log);
        ASSERT_FALSE(server.url().empty()) << "signal " << signal;
        httplib::Client client(server.url());
        client.set_read_timeout(5);
        EXPECT_EQ(client.Get("/GetHighscore.php")->body, expected_table) << "what the last run stored";
        auto reply =
            client.Post("/SubmitPlayerData.php", "score=500&stage=2&boltLevel=1&sphereLevel=1&laserLevel=1",
                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        expected_table += "\n500\n";
        client.stop();
        EXPECT_EQ(server.stop(signal), 0) << "signal " << signal;
        EXPECT_FALSE(std::filesystem::exists(db + "-wal")) << "the database was closed";
    }
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("astral-scores: stopped, database closed"), std::string::npos) << text;
}

}  // namespace
}  // namespace astral::scores::testing
