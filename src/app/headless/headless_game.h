#pragma once
// The real game in this process, set up as `astral --headless` sets it up (content, seed, sound, services),
// with or without the autopilot, run in frames of 1/60 s: for scenario tests, benchmarks and the soak. As in the
// headless runner, a reply of the highscore service arrives in the frame after its request.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/command_line.h"

namespace astral {

class World;
class GameSession;

class HeadlessGame {
public:
    struct Setup {
        uint64_t seed = 1;
        bool autopilot = true;
        std::string content_dir = "content";
        std::string scores_url;  ///< empty: online highscores off
        /// Runs on the loaded world before the first frame (a test may change a template here).
        std::function<void(World&)> adjust;
    };

    explicit HeadlessGame(const Setup& setup);
    ~HeadlessGame();

    /// The content loaded; false after its errors were logged.
    bool loaded() const { return session_ != nullptr; }
    World& world() { return *world_; }

    /// Runs frames until `seconds` of game time have passed or `until` holds (checked after each frame).
    /// Returns false when the session ended first (the game quit) or the content never loaded.
    bool run_for(double seconds, const std::function<bool()>& until = nullptr);
    bool run_frames(int frames);
    /// Active objects with this tag, or all active objects for an empty tag.
    int count(const std::string& tag = "") const;
    uint64_t errors() const;
    /// Bullets, enemies, asteroids and powerups beyond the play area's boundary volume, which should have
    /// removed them on their way out: "NAME at X, Z" each.
    std::vector<std::string> strays() const;

private:
    Options options_;
    std::unique_ptr<World> world_;
    std::unique_ptr<GameSession> session_;
};

}  // namespace astral
