#pragma once
// The input model: named axes, named buttons and touches, sampled once at the start of each frame.
//
// Front ends (SDL, the headless script, the autopilot) queue events between frames; begin_frame() applies them,
// so that "pressed this frame" and touch phases are stable for the whole frame.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/string_map.h"
#include "engine/math/vec.h"

namespace astral {

enum class TouchPhase { began, moved, stationary, ended, cancelled };

struct Touch {
    int id = 0;
    Vec2 position;  ///< screen pixels, origin at the bottom-left, Y up
    TouchPhase phase = TouchPhase::began;
};

class Input {
public:
    // ---- what components read ----------------------------------------------------------------------------------
    /// Axis value in [-1, 1]; 0 for an unknown axis.
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;       ///< held
    bool button_down(std::string_view name) const;  ///< went down this frame
    bool button_up(std::string_view name) const;    ///< went up this frame
    int touch_count() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_[static_cast<size_t>(index)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    /// Text typed this frame (for the focused input field).
    const std::string& typed_text() const { return typed_text_; }
    int backspaces() const { return backspaces_; }

    // ---- what front ends queue -----------------------------------------------------------------------------------
    void press(std::string_view button);
    void release(std::string_view button);
    void set_axis(std::string_view name, float value);
    void touch_down(int id, Vec2 position);
    void touch_move(int id, Vec2 position);
    void touch_up(int id);
    void touch_cancel(int id);
    void type_text(std::string_view text) { queued_text_ += text; }
    void backspace() { ++queued_backspaces_; }

    /// Step 1 of the frame: applies the queued events.
    void begin_frame();

private:
    struct ButtonEvent {
        std::string name;
        bool down;
    };
    enum class TouchEventKind { down, move, up, cancel };
    struct TouchEvent {
        TouchEventKind kind;
        int id;
        Vec2 position;
    };

    StringMap<float> axes_;
    StringSet held_, down_, up_;
    std::vector<ButtonEvent> queued_buttons_;
    std::vector<TouchEvent> queued_touches_;
    std::vector<TouchEvent> pending_end_;  ///< ends of touches that began this frame, applied next frame
    std::vector<Touch> touches_;
    std::string typed_text_, queued_text_;
    int backspaces_ = 0, queued_backspaces_ = 0;
};

}  // namespace astral
