#pragma once
// What both front ends do around each frame: play the input script, record what the player did, and step the
// world by a fixed 1/fps of real time per frame, so that a desktop session and its headless replay run the same
// frames. The desktop front end paces these frames to the clock; the headless runner runs them back to back.
// A session of the player's own with a highscore service is recorded (in memory, and to the --record file),
// and the recording is offered to the highscore client for the games it reports (unless replays.send is
// "off"); a replayed session records nothing.
// Watching a game of the highscore table runs its recording in a world of its own (ReplayRun) in place of the
// session's frames: the player's input only pauses it or leaves it, and when it ends the session goes on
// where it stood, at the table. Its input is not recorded: the session's own frames never saw it.

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/autopilot/autopilot.h"
#include "app/cli/command_line.h"
#include "app/script/input_recorder.h"
#include "app/session/replay_run.h"
#include "app/script/script_player.h"

namespace astral {

class World;

class GameSession {
public:
    /// Reads the --input script and opens the --record file; on a mistake returns nullopt and sets `error`.
    /// Call after the game is loaded, so that the highscore client is there to be given the recording.
    static std::unique_ptr<GameSession> open(World& world, const Options& options, std::string& error);
    /// A session that plays `script` (a replay) and records nothing.
    static std::unique_ptr<GameSession> replay(World& world, const Options& options, InputScript script);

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

    /// Watches `replay` from the next frame on, labelled with whose game it is. Offered to the game manager
    /// of a session that records (the player's own).
    void watch(const Replay& replay, const std::string& player);
    bool watching() const { return watched_ != nullptr; }
    /// The world to draw: the replay's while watching, else the session's own.
    World& shown_world();
    /// What the last replay watched reached when it ended or was left.
    const std::optional<ReplayOutcome>& last_watched() const { return last_watched_; }

private:
    bool over(bool idle_ends) const;
    /// With a highscore service, lets the game manager watch replays and, unless the setting replays.send is
    /// "off", records the session in memory and offers the recording to the highscore client; records to
    /// `file` too when it is open.
    void start_recording(const Options& options, std::ostream* file);
    /// One frame of the replay watched, or of the player's pause or leaving of it.
    void run_watched_frame();
    void stop_watching();

    World& world_;
    int fps_;
    double seconds_;
    std::unique_ptr<ScriptPlayer> script_;
    std::unique_ptr<Autopilot> autopilot_;
    std::ofstream record_file_;
    std::shared_ptr<InputRecorder> recorder_;  ///< shared with the highscore client's replay source, weakly
    int frozen_frames_ = 0;
    std::string content_dir_, scene_file_;
    std::unique_ptr<ReplayRun> watched_;
    bool watched_paused_ = false;
    std::optional<ReplayOutcome> last_watched_;
};

}  // namespace astral
