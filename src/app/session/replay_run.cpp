/*
 * Plays a recording back through an ordinary GameSession and notes how it ended. start builds the
 * world, loads the game, swaps in the recorded service answers and only then creates the session,
 * so a failed set-up gives back no run at all. Each step runs at most one frame and then looks for
 * the game over that the recording ends with. over_ stays set once it is set, and outcome_ holds
 * the result for the caller.
 */
#include "app/session/replay_run.h"

#include <vector>

#include "app/session/game_session.h"
#include "app/session/game_setup.h"
#include "app/session/replayed_service.h"
#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"
#include "online/scores_address.h"

namespace astral {
namespace {

// Takes just the content and scene from the caller; seed and frame rate must be the recording's,
// or the same script would meet a different game.
Options replay_options(const Replay& replay, const Options& options) {
    Options run;
    run.headless = true;
    run.offline = true;
    run.seed = replay.seed;
    run.fps = replay.fps;
    run.content_dir = options.content_dir;
    run.scene_file = options.scene_file;
    run.log_level = "off";
    return run;
}

}  // namespace

std::unique_ptr<ReplayRun> ReplayRun::start(const Replay& replay, const Options& options,
                                            std::string& error) {
    std::vector<std::string> errors;
    std::optional<InputScript> script = parse_input_script(replay.script, errors);
    if (!script) {
        error = "the replay's script does not read: " + (errors.empty() ? std::string() : errors.front());
        return nullptr;
    }
    Options run_options = replay_options(replay, options);
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<ReplayRun> run(new ReplayRun());
    run->world_ = create_world(run_options, error);
    if (!run->world_) return nullptr;
    if (load_game(*run->world_, run_options) != 0) {
        error = "the game's content did not load";
        return nullptr;
    }
    run->world_->set_http(std::make_unique<ReplayedService>(replay.answers));
    run->world_->settings().set(std::string(SCORES_URL_SETTING), ReplayedService::ADDRESS);
    run->session_ = GameSession::replay(*run->world_, run_options, std::move(*script));
    run->wanted_game_ = replay.game;
    // With the default bound of 10800 seconds and a recording at 60 frames a second, the frame
    // limit below is 2 * 10800 * 60 = 1296000.
    run->bound_seconds_ = options.seconds > 0 ? options.seconds : DEFAULT_REPLAY_BOUND_SECONDS;
    // Paused frames do not move game time on: they may take as many frames again, and no more.
    run->max_frames_ = static_cast<uint64_t>(2 * run->bound_seconds_ * run_options.fps);
    return run;
}

ReplayRun::~ReplayRun() = default;

bool ReplayRun::step() {
    // The bounds come before run_frame in the chain, so a replay that is over or out of bounds
    // runs no further frame.
    over_ = over_ || world_->time_precise() >= bound_seconds_ || world_->frame_count() >= max_frames_ ||
            !session_->run_frame(true);
    if (!over_) watch_game_over();
    outcome_.game_seconds = world_->time_precise();
    return !over_;
}

void ReplayRun::finish() {
    while (step()) {
    }
}

void ReplayRun::show_label(const std::string& text) {
    constexpr float LABEL_HEIGHT = 40;
    constexpr Vec3 UNDER_THE_SCORE{270, 855, 0};  // the canvas is laid out for 540 x 960
    GameObject* canvas = world_->find("Canvas");
    if (!canvas) return;
    GameObject& label = world_->create_object("ReplayLabel", canvas);
    label.transform().set_local_position(UNDER_THE_SCORE);
    Text& caption = label.add_component<Text>();
    caption.text = text;
    caption.font_size = 22;
    caption.bold = true;
    caption.color = Color{0.98f, 0.8f, 0.08f, 1};
    caption.size = Vec2{520, LABEL_HEIGHT};
    caption.raycast_target = false;
}

void ReplayRun::watch_game_over() {
    const GameManager* manager = world_->find_component<GameManager>();
    bool over = manager && manager->isGameover();
    // Counts only the frame in which the game over begins. For a wanted game of 2, the first game
    // over counts 1 however long it stays up, and the next one after a restart counts 2 and ends
    // the replay.
    if (over && !was_over_ && ++game_overs_ == wanted_game_) {
        outcome_.game_over = true;
        outcome_.score = manager->score();
        outcome_.galaxy = manager->stage();
        over_ = true;
    }
    was_over_ = over;
}

}  // namespace astral
