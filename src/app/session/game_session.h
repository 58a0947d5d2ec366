#pragma once
// What both front ends do around each frame: play the input script, record what the player did, and step the
// world by a fixed 1/fps of real time per frame, so that a desktop session and its headless replay run the same
// frames. The desktop front end paces these frames to the clock; the headless runner runs them back to back.

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/autopilot/autopilot.h"
#include "app/cli/command_line.h"
#include "app/script/input_recorder.h"
#include "app/script/script_player.h"

namespace astral {

class World;

class GameSession {
public:
    /// Reads the --input script and opens the --record file; on a mistake returns nullopt and sets `error`.
    static std::unique_ptr<GameSession> open(World& world, const Options& options, std::string& error);

    GameSession(World& world, const Options& options);
    ~GameSession();

    /// Game frames per real second.
    int fps() const { return fps_; }
    /// Queues the input script's due lines and the autopilot's touches (after the front end queued its own
    /// input) and runs one frame.
    /// Returns false, running nothing, once the session is over: the game quit, the script reached its end,
    /// --seconds of game time have passed, or (when `idle_ends` is set: headless) game time has stood still for
    /// ten seconds with no scripted input left to move it on.
    bool run_frame(bool idle_ends);
    /// Writes the end of the recording.
    void close();

private:
    bool over(bool idle_ends) const;

    World& world_;
    int fps_;
    double seconds_;
    std::unique_ptr<ScriptPlayer> script_;
    std::unique_ptr<Autopilot> autopilot_;
    std::ofstream record_file_;
    std::unique_ptr<InputRecorder> recorder_;
    int frozen_frames_ = 0;
};

}  // namespace astral
