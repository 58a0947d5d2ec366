/*
 * Runs the real game inside the test process and, for online tests, a score service as a child
 * process. The constructor creates the world, loads the content, applies the test's adjustment and
 * opens the session, in that order; a failed step leaves the session null, so callers check
 * loaded() first. Tests then advance frames through the session and read the world between them.
 * The service's address comes from the first line of its output.
 */
#include "scenario/game_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/game_setup.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"

namespace astral {

GameRun::GameRun(uint64_t seed, bool autopilot, const Adjust& adjust, const std::string& scores_url) {
    options_.headless = true;
    options_.autopilot = autopilot;
    options_.seed = seed;
    options_.scores_url = scores_url;
    options_.content_dir = std::string(ASTRAL_SOURCE_DIR) + "/content";
    options_.log_level = "error";  // a failing scenario shows its error lines
    std::string error;
    world_ = create_world(options_, error);
    if (!world_ || load_game(*world_, options_) != 0) return;
    // Runs after loading, because the templates must exist, and before the session opens.
    if (adjust) adjust(*world_);
    session_ = GameSession::open(*world_, options_, error);
}

GameRun::~GameRun() {
    if (session_) session_->close();
}

GameManager& GameRun::manager() {
    return *world_->find_component<GameManager>();
}

bool GameRun::run_for(double seconds, const std::function<bool()>& until) {
    // The small slack absorbs rounding in the summed frame times, so one second takes 60 frames
    // and not 61.
    double end = world_->time_precise() + seconds - 1e-6;
    while (world_->time_precise() < end) {
        if (!session_->run_frame(false)) return false;
        if (until && until()) return true;
    }
    // Also reached when the time ran out without `until` holding, so a caller that needs the
    // condition must check it again.
    return true;
}

bool GameRun::run_frames(int frames) {
    for (int i = 0; i < frames; ++i)
        if (!session_->run_frame(false)) return false;
    return true;
}

void GameRun::click(const std::string& path) {
    GameObject* object = world_->find(path);
    Button* button = object ? object->get_component<Button>() : nullptr;
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_NE(button, nullptr) << "no active button at " << path;
    button->click();
}

int GameRun::count(const std::string& tag) const {
    int n = 0;
    world_->for_each_object([&](const GameObject& o) {
        if (o.active_in_hierarchy() && (tag.empty() || o.tag() == tag)) ++n;
    });
    return n;
}

std::string GameRun::shown_text(const std::string& path) const {
    GameObject* object = world_->find(path);
    const Text* text = object ? object->get_component<Text>() : nullptr;
    return text ? text->text : "";
}

uint64_t GameRun::errors() const {
    return world_->log().count(LogLevel::error);
}

ScoreServerProcess::ScoreServerProcess() {
    db_ = (std::filesystem::temp_directory_path() / ("astral-scenario-" + std::to_string(getpid()) + ".db"))
              .string();
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::string binary = std::string(ASTRAL_BINARY_DIR) + "/astral-scores";
        execl(binary.c_str(), binary.c_str(), "--port", "0", "--db", db_.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers it
        // inherited from the test process.
        _exit(127);
    }
    // While the parent held the write end, fgets would never see the end of the output if the
    // child died without a line.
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
    // The guard matters: after a failed pipe or fork pid_ is -1, and kill(-1) would signal every
    // process it may.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waits for the exit, so the service has let go of its database before the files are
        // removed.
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db_ + suffix, ignored);
}

}  // namespace astral
