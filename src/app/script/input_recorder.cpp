/*
 * Writes input events as script lines while the game runs. Events reach the recorder as the
 * world's input listener, clicks and the screen size through direct calls, and they meet in write,
 * which stamps them with the game time and, where needed, puts a wait-frames line first. track
 * keeps the time and frame count that write works from. finish closes the script, and the
 * destructor calls it before it stops listening, so the world must still exist then.
 */
#include "app/script/input_recorder.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/render_world.h"

namespace astral {

InputRecorder::InputRecorder(World& world, std::ostream& out, uint64_t seed) : world_(world), out_(out) {
    out_ << "# Astral Vanguard input recording. Replay: astral --headless --input FILE --seed " << seed
         << " --summary\n";
    world_.input().set_listener(this);
}

InputRecorder::~InputRecorder() {
    finish();
    world_.input().set_listener(nullptr);
}

void InputRecorder::track() {
    double now = world_.time_precise();
    if (now == boundary_time_) return;
    boundary_time_ = now;
    first_boundary_at_time_ = world_.frame_count();
}

// The remembered size starts at 0 by 0, so the first frame with a real screen records its size.
void InputRecorder::before_frame() {
    track();
    const Screen& screen = world_.render().screen();
    if (screen.width == screen_width_ && screen.height == screen_height_) return;
    screen_width_ = screen.width;
    screen_height_ = screen.height;
    ScriptLine line;
    line.action = ScriptLine::Action::screen;
    line.width = screen.width;
    line.height = screen.height;
    write(line);
}

void InputRecorder::on_input(const InputEvent& event) {
    ScriptLine line;
    line.event = event;
    write(line);
}

void InputRecorder::on_click(const std::string& path) {
    ScriptLine line;
    line.action = ScriptLine::Action::click;
    line.path = path;
    write(line);
}

void InputRecorder::finish() {
    if (finished_) return;
    ScriptLine line;
    line.action = ScriptLine::Action::end;
    write(line);
    out_.flush();
    // Set after the end line, because write drops whatever comes once it is set.
    finished_ = true;
}

void InputRecorder::write(ScriptLine line) {
    if (finished_) return;
    track();
    uint64_t boundary = world_.frame_count();
    line.time = boundary_time_;
    // A replay reaches a line at the first boundary with its time; hold it back to the boundary it came at.
    uint64_t reached = last_written_time_ == boundary_time_ ? std::max(first_boundary_at_time_, last_written_boundary_)
                                                             : first_boundary_at_time_;
    // Say time stands at 5 from boundary 300. An event at 310 gets wait-frames 10; a second at 312
    // counts from 310 and gets 2; a third in that same frame gets none.
    if (boundary > reached) {
        ScriptLine wait;
        wait.time = boundary_time_;
        wait.action = ScriptLine::Action::wait_frames;
        wait.count = static_cast<int>(boundary - reached);
        out_ << format_script_line(wait) << '\n';
    }
    out_ << format_script_line(line) << '\n';
    last_written_time_ = boundary_time_;
    last_written_boundary_ = boundary;
}

}  // namespace astral
