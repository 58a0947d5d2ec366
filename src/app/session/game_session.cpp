#include "app/session/game_session.h"

#include <sstream>
#include <vector>

#include "engine/core/world.h"
#include "game/game_manager.h"
#include "online/heroku_database.h"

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
    for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + path + ":" + e;
    return script;
}

}  // namespace

GameSession::GameSession(World& world, const Options& options)
    : world_(world),
      fps_(options.fps),
      seconds_(options.seconds),
      content_dir_(options.content_dir),
      scene_file_(options.scene_file) {}

GameSession::~GameSession() {
    close();
    // The game manager may outlive the session (the world is torn down after it): it watches no more.
    if (GameManager* manager = world_.find_component<GameManager>()) manager->watchReplay = nullptr;
}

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
    }
    session->start_recording(options, session->record_file_.is_open() ? &session->record_file_ : nullptr);
    return session;
}

std::unique_ptr<GameSession> GameSession::replay(World& world, const Options& options, InputScript script) {
    auto session = std::make_unique<GameSession>(world, options);
    session->script_ = std::make_unique<ScriptPlayer>(std::move(script));
    return session;
}

void GameSession::start_recording(const Options& options, std::ostream* file) {
    // Offline there is no table to send a recording to or to watch; a player may also keep recordings home.
    bool online = world_.http() != nullptr;
    bool sends = online && world_.settings().get(REPLAYS_SEND_SETTING) != "off";
    GameManager* manager = world_.find_component<GameManager>();
    if (online && manager)
        manager->watchReplay = [this](Replay replay, const std::string& player) { watch(replay, player); };
    if (!sends && !file) return;
    recorder_ = std::make_shared<InputRecorder>(world_, options.seed, file, sends);
    if (script_) {
        InputRecorder* recorder = recorder_.get();
        script_->on_click([recorder](const std::string& path) { recorder->on_click(path); });
    }
    HerokuDatabase* database = world_.find_component<HerokuDatabase>();
    if (!sends || !database) return;
    std::weak_ptr<InputRecorder> weak = recorder_;
    Replay header;
    header.build = world_.settings().get(BUILD_SETTING);
    header.seed = options.seed;
    header.fps = options.fps;
    database->setReplaySource([weak, header]() -> std::optional<Replay> {
        std::shared_ptr<InputRecorder> recorder = weak.lock();
        std::optional<std::string> script = recorder ? recorder->recording() : std::nullopt;
        if (!script || header.build.empty()) return std::nullopt;
        Replay replay = header;
        replay.script = std::move(*script);
        return replay;
    });
}

bool GameSession::run_frame(bool idle_ends) {
    if (watched_) {
        run_watched_frame();
        return true;
    }
    if (over(idle_ends)) return false;
    if (script_) {
        script_->before_frame(world_);
        if (script_->ended()) return false;
    }
    if (autopilot_) autopilot_->before_frame();
    if (recorder_) recorder_->before_frame();
    world_.frame(1.0f / static_cast<float>(fps_));
    bool idle = world_.time_scale() == 0 &&
                (!script_ || script_->waits_for_game_time(world_.time_precise(), world_.frame_count()));
    frozen_frames_ = idle ? frozen_frames_ + 1 : 0;
    return true;
}

bool GameSession::over(bool idle_ends) const {
    if (world_.quit_requested() || (script_ && script_->ended())) return true;
    if (seconds_ > 0 && world_.time_precise() >= seconds_ - 1e-6) return true;
    // Frames that stand still (paused, a long wait-frames) count too: once the run has lasted its seconds in
    // frames and game time stands still, it is over, whatever the script still waits for.
    if (seconds_ > 0 && world_.time_scale() == 0 &&
        static_cast<double>(world_.frame_count()) >= seconds_ * static_cast<double>(fps_))
        return true;
    return idle_ends && frozen_frames_ >= kIdleSeconds * fps_;
}

void GameSession::watch(const Replay& replay, const std::string& player) {
    Options options;
    options.content_dir = content_dir_;
    options.scene_file = scene_file_;
    std::string error;
    watched_ = ReplayRun::start(replay, options, error);
    if (!watched_) {
        world_.log().error("The replay cannot be watched: " + error);
        return;
    }
    watched_->show_label(player.empty() ? "Replay" : "Replay: " + player);
    watched_paused_ = false;
    // The player's input while watching belongs to no frame of this session's game: it is not recorded.
    world_.input().set_listener(nullptr);
}

World& GameSession::shown_world() {
    return watched_ ? watched_->world() : world_;
}

void GameSession::run_watched_frame() {
    Input& input = world_.input();
    input.begin_frame();
    if (input.button_down("Cancel")) return stop_watching();
    if (input.button_down("Pause")) watched_paused_ = !watched_paused_;
    if (!watched_paused_ && !watched_->step()) stop_watching();
}

void GameSession::stop_watching() {
    last_watched_ = watched_->outcome();
    watched_.reset();
    // What is still held from the watching is let go, recorded, so that a replay of the session lets go too.
    if (recorder_) world_.input().set_listener(recorder_.get());
    world_.input().release_all();
}

void GameSession::close() {
    if (!recorder_) return;
    if (script_) script_->on_click(nullptr);
    recorder_->finish();
    recorder_.reset();
    record_file_.close();
}

}  // namespace astral
