/*
 * Runs the game without a window, frame by frame, and answers questions about its state. The
 * constructor builds the world, loads it and opens a session, stopping at the first step that
 * fails. The run functions then step the session and wait for replies after each frame, so that
 * the next frame and the `until` test come after them.
 */
#include "app/headless/headless_game.h"

#include <cmath>
#include "app/headless/headless_runner.h"
#include "app/session/game_session.h"
#include "app/session/game_setup.h"

#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace astral {

HeadlessGame::HeadlessGame(const Setup& setup) {
    options_.headless = true;
    options_.autopilot = setup.autopilot;
    options_.seed = setup.seed;
    options_.scores_url = setup.scores_url;
    options_.content_dir = setup.content_dir;
    options_.log_level = "error";  // a failing run shows its error lines
    std::string error;
    world_ = create_world(options_, error);
    if (!world_ || load_game(*world_, options_) != 0) return;
    // Runs on a loaded world before the session opens, so the session starts with the changes in
    // place.
    if (setup.adjust) setup.adjust(*world_);
    session_ = GameSession::open(*world_, options_, error);
}

HeadlessGame::~HeadlessGame() {
    if (session_) session_->close();
}

bool HeadlessGame::run_for(double seconds, const std::function<bool()>& until) {
    if (!loaded()) return false;
    // Added-up steps can fall just short: ten of 0.1 give 0.9999999999999999, and without the
    // margin one second would take an eleventh frame.
    double end = world_->time_precise() + seconds - 1e-6;
    while (world_->time_precise() < end) {
        if (!session_->run_frame(false)) return false;
        await_replies(*world_);
        // Meeting the condition and running out of time both return true; false means that nothing
        // was loaded or the session stopped.
        if (until && until()) return true;
    }
    return true;
}

bool HeadlessGame::run_frames(int frames) {
    if (!loaded()) return false;
    for (int i = 0; i < frames; ++i) {
        if (!session_->run_frame(false)) return false;
        await_replies(*world_);
    }
    return true;
}

int HeadlessGame::count(const std::string& tag) const {
    // An empty tag counts the active objects of the whole world instead.
    if (!tag.empty()) return static_cast<int>(world_->find_all_with_tag(tag).size());
    int n = 0;
    world_->for_each_object([&](const GameObject& o) {
        if (o.active_in_hierarchy()) ++n;
    });
    return n;
}

std::vector<std::string> HeadlessGame::strays() const {
    constexpr float kMargin = 2;  // what is just leaving, between its last step and its removal
    std::vector<std::string> out;
    const GameObject* boundary = world_->find_with_tag("Boundary");
    const Collider* volume = boundary ? boundary->get_component<Collider>() : nullptr;
    if (!volume) return out;
    const Bounds area = volume->bounds();
    world_->for_each_object([&](const GameObject& o) {
        // Children move with their parent, so only roots are checked.
        if (!o.active_in_hierarchy() || o.transform().parent()) return;
        const std::string& tag = o.tag();
        if (tag != "Bullet" && tag != "Enemy" && tag != "Asteroid" && tag != "Powerup") return;
        Vec3 p = o.transform().position();
        // Height is ignored: with an extent of 10, an object is reported once it is more than 12
        // from the centre along x or z.
        if (std::abs(p.x - area.center.x) > area.extents.x + kMargin ||
            std::abs(p.z - area.center.z) > area.extents.z + kMargin)
            out.push_back(o.name() + " at " + format_float(p.x) + ", " + format_float(p.z));
    });
    return out;
}

uint64_t HeadlessGame::errors() const {
    return world_->log().count(LogLevel::error);
}

}  // namespace astral
