#pragma once
// Maps SDL events onto the input model: keys to the named axes and buttons, a held left mouse button to touch
// 0, real fingers to touches 1, 2, ..., typed text to the focused input field, a game controller's stick, pad
// and buttons to the same axes and buttons as the keys, and the window's focus (lost, minimised, the app in
// the background) to the model's focus events. Needs no window: tests feed it SDL_Event structs.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/math/vec.h"

namespace astral {

class Input;

class SdlInputMapper {
public:
    explicit SdlInputMapper(Input& input) : input_(input) {}

    /// The window's size in SDL's event coordinates and in drawn pixels (they differ on high-density screens).
    void set_view(int window_width, int window_height, int pixel_width, int pixel_height);
    /// While an input field has the focus, keys that type text (letters, digits, space) are not buttons.
    void set_text_entry(bool on) { text_entry_ = on; }
    /// Queues what the event means; returns false for events it does not map.
    bool handle(const SDL_Event& event);
    /// The window lost the focus: every held key, button and finger is let go (so none stays stuck).
    void focus_lost();
    /// Where the mouse points while it is over the window with no button held (screen pixels), for drawing.
    std::optional<Vec2> hover() const { return hover_; }
    /// The application is away (lost the focus, minimised, in the background).
    bool away() const { return away_; }

private:
    bool handle_key(const SDL_KeyboardEvent& key);
    bool handle_window(const SDL_WindowEvent& window);
    /// The application went away (true: lost the focus, minimised, to the background) or came back.
    bool set_away(bool away);
    bool handle_controller_button(const SDL_ControllerButtonEvent& button);
    bool handle_controller_axis(const SDL_ControllerAxisEvent& axis);
    /// A button held by one of several sources (two keys, a key and a pad button) goes down once, up once.
    void hold_button(const std::string& button, bool down);
    bool handle_mouse(const SDL_Event& event);
    bool handle_finger(const SDL_TouchFingerEvent& finger);
    void update_axes();
    /// SDL window coordinates (origin top-left, Y down) to screen pixels (origin bottom-left, Y up).
    Vec2 to_screen(float window_x, float window_y) const;
    int finger_id(SDL_FingerID finger);

    Input& input_;
    int window_width_ = 540, window_height_ = 960;
    int pixel_width_ = 540, pixel_height_ = 960;
    bool text_entry_ = false;
    bool mouse_down_ = false;
    std::set<SDL_Scancode> held_keys_;
    std::map<std::string, int> held_buttons_;  ///< keys holding each button (two keys may share one)
    float horizontal_ = 0, vertical_ = 0;
    std::set<SDL_GameControllerButton> held_pad_buttons_;
    float stick_x_ = 0, stick_y_ = 0;  ///< the left stick, past its dead zone, in steps of 1/20
    bool away_ = false;
    std::optional<Vec2> hover_;
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace astral
