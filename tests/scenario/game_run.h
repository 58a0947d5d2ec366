#pragma once
// The real game from content/, headless, in the test process: the same set-up as `astral --headless`, with a
// seed, optionally the autopilot at the controls, and frames of 1/60 s.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_session.h"
#include "engine/core/world.h"

namespace astral {

class GameManager;

class GameRun {
public:
    using Adjust = std::function<void(World&)>;

    /// `adjust` runs on the loaded world before the first frame (to change a template for the test); an empty
    /// `scores_url` leaves the online highscores off.
    explicit GameRun(uint64_t seed, bool autopilot = true, const Adjust& adjust = nullptr,
                     const std::string& scores_url = "");
    ~GameRun();

    bool loaded() const { return session_ != nullptr; }
    World& world() { return *world_; }
    GameManager& manager();

    /// Runs frames until `seconds` of game time have passed or `until` holds (checked after each frame).
    /// Returns false when the session ended first.
    bool run_for(double seconds, const std::function<bool()>& until = nullptr);
    bool run_frames(int frames);
    /// Clicks the UI button at `path`, as an input script's `click` line does.
    void click(const std::string& path);
    /// Active objects with this tag (all, for an empty tag).
    int count(const std::string& tag = "") const;
    /// The text of the label at `path`, or empty when it is not shown.
    std::string shown_text(const std::string& path) const;
    uint64_t errors() const;

private:
    Options options_;
    std::unique_ptr<World> world_;
    std::unique_ptr<GameSession> session_;
};

/// A running `astral-scores` on an ephemeral loopback port, with its database in a temporary file.
class ScoreServerProcess {
public:
    ScoreServerProcess();
    ~ScoreServerProcess();
    /// The service's address; empty when it did not start.
    const std::string& url() const { return url_; }

private:
    int pid_ = -1;
    std::string url_;
    std::string db_;
};

}  // namespace astral
