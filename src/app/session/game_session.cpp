/*
 * Sets up the optional script player, autopilot and recorder from the options, then drives them
 * around each world frame. A frame first checks whether the session is over, lets the script and
 * the autopilot act, gives the recorder its turn and only then steps the world. Afterwards it
 * counts how long game time has stood still, which the next check reads.
 */
#include "app/session/game_session.h"

#include <sstream>
#include <vector>

#include "engine/core/world.h"

namespace astral {
namespace {

constexpr int kIdleSeconds = 10;

std::optional<InputScript> read_script(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the input script '" + path + "'";
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> errors;
    std::optional<InputScript> script = parse_input_script(text.str(), errors);
    // Each message already starts with its line number, so the result reads "path:12: message",
    // one mistake per line.
    for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + path + ":" + e;
    return script;
}

}  // namespace

GameSession::GameSession(World& world, const Options& options)
    : world_(world), fps_(options.fps), seconds_(options.seconds) {}

GameSession::~GameSession() { close(); }

std::unique_ptr<GameSession> GameSession::open(World& world, const Options& options, std::string& error) {
    auto session = std::make_unique<GameSession>(world, options);
    if (!options.input_file.empty()) {
        std::optional<InputScript> script = read_script(options.input_file, error);
        if (!script) return nullptr;
        session->script_ = std::make_unique<ScriptPlayer>(std::move(*script));
    }
    if (options.autopilot) session->autopilot_ = std::make_unique<Autopilot>(world);
    if (!options.record_file.empty()) {
        session->record_file_.open(options.record_file, std::ios::binary | std::ios::trunc);
        if (!session->record_file_) {
            error = "cannot write the recording '" + options.record_file + "'";
            return nullptr;
        }
        session->recorder_ = std::make_unique<InputRecorder>(world, session->record_file_, options.seed);
        if (session->script_) {
            // The observer holds a plain pointer, so close() has to detach it before it destroys
            // the recorder.
            InputRecorder* recorder = session->recorder_.get();
            session->script_->on_click([recorder](const std::string& path) { recorder->on_click(path); });
        }
    }
    return session;
}

bool GameSession::run_frame(bool idle_ends) {
    if (over(idle_ends)) return false;
    if (script_) {
        script_->before_frame(world_);
        if (script_->ended()) return false;
    }
    if (autopilot_) autopilot_->before_frame();
    // The recorder comes after the script and the autopilot, so both have acted for this frame by
    // the time it runs.
    if (recorder_) recorder_->before_frame();
    world_.frame(1.0f / static_cast<float>(fps_));
    bool idle = world_.time_scale() == 0 &&
                (!script_ || script_->waits_for_game_time(world_.time_precise(), world_.frame_count()));
    frozen_frames_ = idle ? frozen_frames_ + 1 : 0;
    return true;
}

bool GameSession::over(bool idle_ends) const {
    if (world_.quit_requested() || (script_ && script_->ended())) return true;
    // The small slack keeps rounding in the summed frame times from costing one extra frame.
    if (seconds_ > 0 && world_.time_precise() >= seconds_ - 1e-6) return true;
    // Frames that stand still (paused, a long wait-frames) count too: once the run has lasted its seconds in
    // frames and game time stands still, it is over, whatever the script still waits for.
    if (seconds_ > 0 && world_.time_scale() == 0 &&
        static_cast<double>(world_.frame_count()) >= seconds_ * static_cast<double>(fps_))
        return true;
    // At 60 frames per second this takes 600 idle frames in a row; a single frame that is not idle
    // resets the count.
    return idle_ends && frozen_frames_ >= kIdleSeconds * fps_;
}

void GameSession::close() {
    // This makes a second call harmless, as when the destructor follows an explicit close.
    if (!recorder_) return;
    if (script_) script_->on_click(nullptr);
    recorder_->finish();
    recorder_.reset();
    record_file_.close();
}

}  // namespace astral
