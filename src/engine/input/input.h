#pragma once
// The input model: named axes, named buttons and touches, sampled once at the start of each frame.
//
// Front ends (SDL, the headless script, the autopilot) queue events between frames; begin_frame() applies them,
// so that "pressed this frame" and touch phases are stable for the whole frame.
// Besides the controls, the model carries the application's focus (the window lost the focus, was minimised,
// or the app went to the background) and a capture: while something covers the screen (an advertisement),
// components read no input at all, and only the one that captured it reads through.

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
    enum class Kind {
        press, release, axis, touch_down, touch_move, touch_up, touch_cancel, text, backspace,
        focus_out, focus_in,
    };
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
    // While the input is captured these read as if nothing were pressed, touched or typed.
    /// Axis value in [-1, 1]; 0 for an unknown axis.
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;       ///< held
    bool button_down(std::string_view name) const;  ///< went down this frame
    bool button_up(std::string_view name) const;    ///< went up this frame
    int touch_count() const { return static_cast<int>(touches().size()); }
    const Touch& touch(int index) const { return touches()[static_cast<size_t>(index)]; }
    const std::vector<Touch>& touches() const { return captured_ ? no_touches_ : touches_; }
    /// Text typed this frame (for the focused input field).
    const std::string& typed_text() const { return captured_ ? no_text_ : typed_text_; }
    int backspaces() const { return captured_ ? 0 : backspaces_; }

    /// The application lost the focus (or went to the background) at the start of this frame.
    bool focus_lost() const { return focus_lost_; }
    /// The application got the focus back at the start of this frame.
    bool focus_gained() const { return focus_gained_; }
    /// The application has the focus (true until a focus-out).
    bool has_focus() const { return has_focus_; }

    // ---- capture: what covers the screen reads through it --------------------------------------------------
    /// While captured, every reader above sees no input; the capture lasts until it is set false again.
    void set_captured(bool captured) { captured_ = captured; }
    bool captured() const { return captured_; }
    /// A button that went down this frame and an axis, seen through the capture (for the one that holds it).
    bool captured_button_down(std::string_view name) const;
    float captured_axis(std::string_view name) const;
    /// The press of `button` this frame is used up (the UI pressed its focused button with it): it no longer
    /// reads as gone down, so that nothing else acts on the same key.
    void consume(std::string_view button);
    /// The touches, seen through the capture (the UI's pointer handling, which keeps to the covering panel).
    const std::vector<Touch>& all_touches() const { return touches_; }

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
    /// The application lost or regained the focus: minimised, hidden, in the background, or back.
    void focus_out();
    void focus_in();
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
    std::vector<bool> queued_focus_;  ///< focus changes in the order they came (true: focus in)
    bool focus_lost_ = false, focus_gained_ = false, has_focus_ = true;
    bool captured_ = false;
    const std::vector<Touch> no_touches_;
    const std::string no_text_;
    InputListener* listener_ = nullptr;

    /// Tells the listener, if there is one, of the event these values make up.
    void notify(InputEvent::Kind kind, std::string_view name = {}, float value = 0, int id = 0, Vec2 position = {},
                std::string_view text = {}) const;
};

}  // namespace astral
