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

/// One event as a front end queues it: what recorders write and input scripts replay.
struct InputEvent {
    enum class Kind { press, release, axis, touch_down, touch_move, touch_up, touch_cancel, text, backspace };
    Kind kind = Kind::press;
    std::string name;  ///< button or axis name
    float value = 0;   ///< axis value
    int touch_id = 0;
    Vec2 position;     ///< touch position in screen pixels
    std::string text;  ///< typed text
    bool operator==(const InputEvent&) const = default;
};

/// Told of every event queued on an Input (the session recorder).
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void on_input(const InputEvent& event) = 0;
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
    void type_text(std::string_view text);
    void backspace();
    /// Queues any event (the same as the call of its kind).
    void queue(const InputEvent& event);
    /// Releases every held button, centres every axis and cancels every touch (the window lost the focus).
    void release_all();

    /// The listener told of every queued event, or nullptr; the input does not own it.
    void set_listener(InputListener* listener) { listener_ = listener; }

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
    std::vector<TouchEvent> next_frame_;  ///< touch events held back to the next frame (see begin_frame)
    std::vector<Touch> touches_;
    std::string typed_text_, queued_text_;
    int backspaces_ = 0, queued_backspaces_ = 0;
    InputListener* listener_ = nullptr;

    /// Tells the listener, if there is one, of the event these values make up.
    void notify(InputEvent::Kind kind, std::string_view name = {}, float value = 0, int id = 0, Vec2 position = {},
                std::string_view text = {}) const;
};

}  // namespace astral
