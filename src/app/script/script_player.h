#pragma once
// Plays an input script into a world: before each frame, every line whose time has come (its time at most the
// game time of the frame just run) is queued, so that the frame that follows sees it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/script/input_script.h"

namespace astral {

class World;

class ScriptPlayer {
public:
    explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}

    /// Queues the lines that are due; call between frames.
    void before_frame(World& world);
    /// Told of each `click` line played (clicks bypass the input model, so a recorder needs them this way).
    void on_click(std::function<void(const std::string& path)> observer) { click_observer_ = std::move(observer); }
    /// The script reached its `end` line.
    bool ended() const { return ended_; }
    /// Every line has been played (or the script ended).
    bool finished() const { return ended_ || (next_ == script_.lines.size() && pending_releases_.empty()); }
    /// Nothing more can play while game time stands still at `now`: every line is played, or the next one is due
    /// at a later game time with no frame wait or tap release pending.
    bool waits_for_game_time(double now, uint64_t frame) const;

private:
    void play(World& world, const ScriptLine& line);

    InputScript script_;
    size_t next_ = 0;
    uint64_t resume_boundary_ = 0;  ///< wait-frames holds the lines until this many frames have run
    std::vector<std::string> pending_releases_;  ///< taps released at the next boundary
    bool ended_ = false;
    std::function<void(const std::string&)> click_observer_;
};

}  // namespace astral
