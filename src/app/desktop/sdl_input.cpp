/*
 * Turns SDL events into button presses, axis values, touches and text on input_. handle() sorts
 * events by type, and its result tells whether the event was used. Keys and pad buttons are first
 * recorded in held sets, which filter out repeats and unmatched releases; then they either count
 * as holders of a named button or feed update_axes(), which also takes in the stick. The mouse
 * acts as touch 0 and fingers take ids from 1, both placed through the sizes given to set_view().
 * Going away drops everything held.
 */
#include "app/desktop/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"

namespace astral {
namespace {

// Several keys may share a button, as 1 and keypad 1 do; hold_button() counts them as separate
// holders.
struct KeyButton {
    SDL_Scancode key;
    const char* button;
    bool types_text;  ///< the key also types a character
};

// A key must not be in kKeyAxes as well: both tables record into held_keys_, so the axis would
// claim the key first and the button press would be taken for a repeat.
constexpr KeyButton kKeyButtons[] = {
    {SDL_SCANCODE_SPACE, "Fire1", true},      {SDL_SCANCODE_1, "Weapon1", true},
    {SDL_SCANCODE_2, "Weapon2", true},        {SDL_SCANCODE_3, "Weapon3", true},
    {SDL_SCANCODE_KP_1, "Weapon1", true},     {SDL_SCANCODE_KP_2, "Weapon2", true},
    {SDL_SCANCODE_KP_3, "Weapon3", true},     {SDL_SCANCODE_RETURN, "Submit", false},
    {SDL_SCANCODE_KP_ENTER, "Submit", false}, {SDL_SCANCODE_P, "Pause", true},
    {SDL_SCANCODE_ESCAPE, "Cancel", false},
};

struct KeyAxis {
    SDL_Scancode key;
    bool horizontal;
    float direction;
    bool types_text;
};

constexpr KeyAxis kKeyAxes[] = {
    {SDL_SCANCODE_LEFT, true, -1, false}, {SDL_SCANCODE_RIGHT, true, 1, false}, {SDL_SCANCODE_A, true, -1, true},
    {SDL_SCANCODE_D, true, 1, true},      {SDL_SCANCODE_UP, false, 1, false},   {SDL_SCANCODE_DOWN, false, -1, false},
    {SDL_SCANCODE_W, false, 1, true},     {SDL_SCANCODE_S, false, -1, true},
};

struct PadButton {
    SDL_GameControllerButton button;
    const char* names[2];  ///< the input buttons it holds (one or two)
};

// A presses (Submit in menus, Fire1 for the laser in play), B goes back, Start pauses, the shoulders switch.
const PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, {"Fire1", "Submit"}},
    {SDL_CONTROLLER_BUTTON_B, {"Cancel", nullptr}},
    {SDL_CONTROLLER_BUTTON_BACK, {"Cancel", nullptr}},
    {SDL_CONTROLLER_BUTTON_START, {"Pause", nullptr}},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {"WeaponPrevious", nullptr}},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {"WeaponNext", nullptr}},
};

// handle_controller_button() looks here first and returns on a match, so a button listed here gets
// nothing from kPadButtons.
struct PadDirection {
    SDL_GameControllerButton button;
    bool horizontal;
    float direction;
};

constexpr PadDirection kPadDirections[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, -1},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true, 1},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, false, 1},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, false, -1},
};

constexpr float kStickDeadZone = 0.25f;  ///< of the stick's range: a resting stick does not drift the ship
constexpr float kStickSteps = 20;  ///< the stick moves the axes in steps, so that a recording stays short

/// A stick axis (-32768 ... 32767) as an axis value in steps, 0 inside the dead zone.
float stick_value(Sint16 raw) {
    // -32768 / 32767 falls just below -1, hence the clamp.
    float value = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(value) < kStickDeadZone) return 0;
    // Steps are 1/20 = 0.05 wide: a raw 16000 is about 0.488, times 20 is 9.77, rounded to 10,
    // giving 0.5.
    return std::round(value * kStickSteps) / kStickSteps;
}

}  // namespace

// A size of at least 1 keeps to_screen() from dividing by zero and its upper clamp bounds from
// going below 0.
void SdlInputMapper::set_view(int window_width, int window_height, int pixel_width, int pixel_height) {
    window_width_ = std::max(window_width, 1);
    window_height_ = std::max(window_height, 1);
    pixel_width_ = std::max(pixel_width, 1);
    pixel_height_ = std::max(pixel_height, 1);
}

bool SdlInputMapper::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return handle_key(event.key);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            return handle_mouse(event);
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return handle_finger(event.tfinger);
        case SDL_TEXTINPUT:
            if (!text_entry_) return false;
            input_.type_text(event.text.text);
            return true;
        case SDL_WINDOWEVENT:
            return handle_window(event.window);
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            // Both background events lead here; set_away() ignores the second.
            return set_away(true);
        case SDL_APP_DIDENTERFOREGROUND:
            return set_away(false);
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return handle_controller_button(event.cbutton);
        case SDL_CONTROLLERAXISMOTION:
            return handle_controller_axis(event.caxis);
        default:
            return false;
    }
}

bool SdlInputMapper::handle_key(const SDL_KeyboardEvent& key) {
    bool down = key.type == SDL_KEYDOWN;
    SDL_Scancode code = key.keysym.scancode;
    if (code == SDL_SCANCODE_BACKSPACE) {
        if (down && text_entry_) input_.backspace();  // repeats while held, like any text editor
        return down && text_entry_;
    }
    // Backspace is handled above this test, so its repeats get through while those of other keys
    // stop here.
    if (key.repeat) return false;
    bool mapped = false;
    for (const KeyAxis& axis : kKeyAxes) {
        // During text entry only the press of a typing key is skipped. Its release still counts,
        // so a key held since before text entry began does not stay stuck on the axis.
        if (axis.key != code || (down && text_entry_ && axis.types_text)) continue;
        if (down) held_keys_.insert(code);
        else held_keys_.erase(code);
        mapped = true;
    }
    if (mapped) update_axes();
    for (const KeyButton& b : kKeyButtons) {
        if (b.key != code) continue;
        if (down) {
            if (text_entry_ && b.types_text) return mapped;
            if (!held_keys_.insert(code).second) return true;
        } else if (held_keys_.erase(code) == 0) {
            // The key's press was never recorded, for instance because it typed a character, so
            // there is no holder to take away.
            return mapped;
        }
        hold_button(b.button, down);
        return true;
    }
    return mapped;
}

// Presses the button with its first holder and releases it with its last. If Space and the pad's A
// both hold Fire1, the count is 2; letting go of Space leaves 1 and Fire1 stays pressed. A release
// with no holders is dropped, so the count never goes below zero.
void SdlInputMapper::hold_button(const std::string& button, bool down) {
    int& holders = held_buttons_[button];
    if (down && holders++ == 0) input_.press(button);
    if (!down && holders > 0 && --holders == 0) input_.release(button);
}

bool SdlInputMapper::handle_window(const SDL_WindowEvent& window) {
    switch (window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            return set_away(true);
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
            return set_away(false);
        case SDL_WINDOWEVENT_LEAVE:
            // Only the hover position is forgotten; a mouse drag goes on, and input_ hears
            // nothing.
            hover_.reset();
            return false;
        default:
            return false;
    }
}

bool SdlInputMapper::set_away(bool away) {
    // Several window and app events can report the same change, so only a real change of state
    // reaches input_.
    if (away == away_) return false;
    away_ = away;
    if (away) {
        focus_lost();
        input_.focus_out();
    } else {
        input_.focus_in();
    }
    return true;
}

bool SdlInputMapper::handle_controller_button(const SDL_ControllerButtonEvent& button) {
    bool down = button.type == SDL_CONTROLLERBUTTONDOWN;
    auto code = static_cast<SDL_GameControllerButton>(button.button);
    // The held set is updated before anything else because update_axes() reads the D-pad from it.
    // A repeated press or an unmatched release ends here.
    if (down ? !held_pad_buttons_.insert(code).second : held_pad_buttons_.erase(code) == 0) return false;
    for (const PadDirection& d : kPadDirections) {
        if (d.button != code) continue;
        update_axes();
        return true;
    }
    for (const PadButton& b : kPadButtons) {
        if (b.button != code) continue;
        for (const char* name : b.names) {
            if (name) hold_button(name, down);
        }
        return true;
    }
    return false;
}

bool SdlInputMapper::handle_controller_axis(const SDL_ControllerAxisEvent& axis) {
    float value = stick_value(axis.value);
    if (axis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        stick_x_ = value;
    else if (axis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        stick_y_ = -value;  // SDL's stick Y grows downwards
    else
        return false;
    update_axes();
    return true;
}

// Sums both axes afresh from everything held, so releasing one source leaves the others in force.
// Left and right together give 0; a stick at 0.5 with D held gives 1.5, clamped to 1.
void SdlInputMapper::update_axes() {
    float horizontal = stick_x_, vertical = stick_y_;
    for (const KeyAxis& axis : kKeyAxes) {
        if (!held_keys_.count(axis.key)) continue;
        (axis.horizontal ? horizontal : vertical) += axis.direction;
    }
    for (const PadDirection& d : kPadDirections) {
        if (held_pad_buttons_.count(d.button)) (d.horizontal ? horizontal : vertical) += d.direction;
    }
    horizontal = std::clamp(horizontal, -1.0f, 1.0f);
    vertical = std::clamp(vertical, -1.0f, 1.0f);
    // horizontal_ and vertical_ keep the last values sent, so input_ hears only of changes.
    if (horizontal != horizontal_) input_.set_axis("Horizontal", horizontal_ = horizontal);
    if (vertical != vertical_) input_.set_axis("Vertical", vertical_ = vertical);
}

bool SdlInputMapper::handle_mouse(const SDL_Event& event) {
    // Mouse events that SDL makes up from fingers are handled as the fingers themselves.
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
        Vec2 at = to_screen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        // There is a hover position only while the left button is up; with it down, the motion is
        // a drag of touch 0.
        hover_ = mouse_down_ ? std::nullopt : std::optional<Vec2>(at);
        if (!mouse_down_) return false;
        input_.touch_move(0, to_screen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        return true;
    }
    const SDL_MouseButtonEvent& button = event.button;
    if (button.button != SDL_BUTTON_LEFT || button.which == SDL_TOUCH_MOUSEID) return false;
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // Also drops the release of a button whose press focus_lost() has already cleared.
    if (down == mouse_down_) return false;
    mouse_down_ = down;
    if (down) input_.touch_down(0, to_screen(static_cast<float>(button.x), static_cast<float>(button.y)));
    else input_.touch_up(0);
    return true;
}

bool SdlInputMapper::handle_finger(const SDL_TouchFingerEvent& finger) {
    if (finger.touchId == SDL_MOUSE_TOUCHID) return false;  // made up from the mouse, which is touch 0 already
    // SDL gives finger positions as fractions of the window, so they are scaled to window units
    // before sharing the mouse's conversion.
    Vec2 position = to_screen(finger.x * static_cast<float>(window_width_), finger.y * static_cast<float>(window_height_));
    auto known = fingers_.find(finger.fingerId);
    if (finger.type == SDL_FINGERDOWN) {
        if (known != fingers_.end()) return false;
        input_.touch_down(finger_id(finger.fingerId), position);
        return true;
    }
    if (known == fingers_.end()) return false;
    if (finger.type == SDL_FINGERMOTION) {
        input_.touch_move(known->second, position);
    } else {
        input_.touch_up(known->second);
        fingers_.erase(known);
    }
    return true;
}

// Records the finger under the lowest id not in use: with 1 and 3 taken, the new one gets 2. Call
// it only for a finger not yet in fingers_, as a known one would have its id replaced in
// mid-touch.
int SdlInputMapper::finger_id(SDL_FingerID finger) {
    int id = 1;  // 0 is the mouse
    for (bool taken = true; taken; ) {
        taken = std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; });
        if (taken) ++id;
    }
    fingers_[finger] = id;
    return id;
}

// Scales window units to pixels and turns y to grow upwards. With an 800 x 600 window on 1600 x
// 1200 pixels, (400, 0) becomes (800, 1199), and a y of 600 is clamped from 1200 to 1199 and
// becomes 0.
Vec2 SdlInputMapper::to_screen(float window_x, float window_y) const {
    float sx = static_cast<float>(pixel_width_) / static_cast<float>(window_width_);
    float sy = static_cast<float>(pixel_height_) / static_cast<float>(window_height_);
    float x = std::clamp(window_x * sx, 0.0f, static_cast<float>(pixel_width_ - 1));
    float y = std::clamp(window_y * sy, 0.0f, static_cast<float>(pixel_height_ - 1));
    return {x, static_cast<float>(pixel_height_ - 1) - y};
}

// Forgets every key, button, stick and touch held. Releases that arrive afterwards find nothing
// recorded and are ignored, and a key still down counts again only after a fresh press.
void SdlInputMapper::focus_lost() {
    input_.release_all();
    held_keys_.clear();
    held_buttons_.clear();
    held_pad_buttons_.clear();
    stick_x_ = stick_y_ = 0;
    horizontal_ = vertical_ = 0;
    mouse_down_ = false;
    fingers_.clear();
}

}  // namespace astral
