#pragma once
// Writes what the player did as an input script, at the input-model level (after the keys, the mouse and the
// fingers have been mapped), so that the session replays headless with `--input FILE --seed N` to the same
// outcome. Each event carries the game time of the frame boundary at which it was queued; while game time
// stands still (a pause) `wait-frames` lines keep the events in their frames, and the screen size is written
// whenever it changes, so that touches land where they did. The recording is kept in memory too (up to the
// largest replay), so that a game that made the highscore table can be sent with it.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "app/script/input_script.h"
#include "engine/input/input.h"

namespace astral {

class World;

class InputRecorder : public InputListener {
public:
    /// Listens to the world's input until destroyed, writing to `file` when one is given (it must outlive the
    /// recorder) and keeping the recording in memory when `keep_in_memory` is set.
    InputRecorder(World& world, uint64_t seed, std::ostream* file, bool keep_in_memory);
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
    /// The script recorded so far, or nothing when it is not kept or grew past the largest replay.
    std::optional<std::string> recording() const;

private:
    /// Notes the boundary (frames run so far) at which game time first had its current value.
    void track();
    void write(ScriptLine line);
    void emit(const std::string& text);

    World& world_;
    std::ostream* file_;
    std::string memory_;
    bool memory_dropped_;  ///< not kept (any more): grown past the largest replay, or not wanted
    double boundary_time_ = -1;            ///< game time at the boundary last seen
    uint64_t first_boundary_at_time_ = 0;  ///< first boundary at which game time had that value
    uint64_t last_written_boundary_ = 0;
    double last_written_time_ = -1;
    int screen_width_ = 0, screen_height_ = 0;
    bool finished_ = false;
};

}  // namespace astral
