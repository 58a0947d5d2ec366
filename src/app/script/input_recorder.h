#pragma once
// Writes what the player did as an input script, at the input-model level (after the keys, the mouse and the
// fingers have been mapped), so that the session replays headless with `--input FILE --seed N` to the same
// outcome. Each event carries the game time of the frame boundary at which it was queued; while game time stands
// still (a pause) `wait-frames` lines keep the events in their frames, and the screen size is written whenever it
// changes, so that touches land where they did.

#include <cstdint>
#include <ostream>
#include <string>

#include "app/script/input_script.h"
#include "engine/input/input.h"

namespace astral {

class World;

class InputRecorder : public InputListener {
public:
    /// Listens to the world's input until destroyed; `out` must outlive the recorder.
    InputRecorder(World& world, std::ostream& out, uint64_t seed);
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Call right before each frame, after its input has been queued.
    void before_frame();
    /// Writes the `end` line; nothing is written after it.
    void finish();

    void on_input(const InputEvent& event) override;
    /// A UI button clicked by path (by an input script the session plays).
    void on_click(const std::string& path);

private:
    /// Notes the boundary (frames run so far) at which game time first had its current value.
    void track();
    void write(ScriptLine line);

    World& world_;
    std::ostream& out_;
    double boundary_time_ = -1;            ///< game time at the boundary last seen
    uint64_t first_boundary_at_time_ = 0;  ///< first boundary at which game time had that value
    uint64_t last_written_boundary_ = 0;
    double last_written_time_ = -1;
    int screen_width_ = 0, screen_height_ = 0;
    bool finished_ = false;
};

}  // namespace astral
