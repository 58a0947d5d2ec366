/*
 * Walks a cursor through the parsed script and turns each due line into queued input, a button
 * click, a screen size or the end of the session. At each frame boundary the names tapped at the
 * previous one are released first, then lines play until one is due later, a frame wait begins or
 * the script ends. The waiting test reads the same cursor, releases and wait boundary.
 */
#include "app/script/script_player.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_world.h"
#include "engine/ui/widgets.h"

namespace astral {

void ScriptPlayer::before_frame(World& world) {
    Input& input = world.input();
    for (const std::string& name : pending_releases_) input.release(name);
    pending_releases_.clear();
    uint64_t boundary = world.frame_count();
    while (!ended_ && next_ < script_.lines.size() && boundary >= resume_boundary_) {
        const ScriptLine& line = script_.lines[next_];
        if (line.time > world.time_precise()) break;
        ++next_;
        if (line.action == ScriptLine::Action::wait_frames) {
            // With 100 frames run, a count of 3 holds the following lines until frame_count
            // reaches 103. The break ends this boundary even for a count of 0, which the loop
            // condition alone would let through.
            resume_boundary_ = boundary + static_cast<uint64_t>(line.count);
            break;
        }
        play(world, line);
    }
}

bool ScriptPlayer::waits_for_game_time(double now, uint64_t frame) const {
    if (finished()) return true;
    if (!pending_releases_.empty() || frame < resume_boundary_) return false;
    return next_ < script_.lines.size() && script_.lines[next_].time > now;
}

void ScriptPlayer::play(World& world, const ScriptLine& line) {
    switch (line.action) {
        case ScriptLine::Action::input:
            world.input().queue(line.event);
            break;
        case ScriptLine::Action::tap:
            world.input().press(line.event.name);
            // The next before_frame releases the name, so the frame run in between sees it held.
            pending_releases_.push_back(line.event.name);
            break;
        case ScriptLine::Action::click: {
            if (click_observer_) click_observer_(line.path);
            GameObject* object = world.find(line.path);
            Button* button = object ? object->get_component<Button>() : nullptr;
            if (button) button->click();
            else
                world.log().warning("Input script line " + std::to_string(line.source_line) +
                                    ": no active button at '" + line.path + "'.");
            break;
        }
        case ScriptLine::Action::screen:
            world.render().screen().width = line.width;
            world.render().screen().height = line.height;
            break;
        case ScriptLine::Action::end:
            ended_ = true;
            break;
        case ScriptLine::Action::wait_frames:
            break;
    }
}

}  // namespace astral
