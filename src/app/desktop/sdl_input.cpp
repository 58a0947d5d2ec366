#include "app/desktop/sdl_input.h"

#include <algorithm>

#include "engine/input/input.h"

namespace astral {
namespace {

struct KeyButton {
    SDL_Scancode key;
    const char* button;
    bool types_text;  ///< the key also types a character
};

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

}  // namespace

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
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            focus_lost();
            return true;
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
    if (key.repeat) return false;
    bool mapped = false;
    for (const KeyAxis& axis : kKeyAxes) {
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
            if (held_buttons_[b.button]++ == 0) input_.press(b.button);
        } else {
            if (held_keys_.erase(code) == 0) return mapped;
            if (--held_buttons_[b.button] == 0) input_.release(b.button);
        }
        return true;
    }
    return mapped;
}

void SdlInputMapper::update_axes() {
    float horizontal = 0, vertical = 0;
    for (const KeyAxis& axis : kKeyAxes) {
        if (!held_keys_.count(axis.key)) continue;
        (axis.horizontal ? horizontal : vertical) += axis.direction;
    }
    horizontal = std::clamp(horizontal, -1.0f, 1.0f);
    vertical = std::clamp(vertical, -1.0f, 1.0f);
    if (horizontal != horizontal_) input_.set_axis("Horizontal", horizontal_ = horizontal);
    if (vertical != vertical_) input_.set_axis("Vertical", vertical_ = vertical);
}

bool SdlInputMapper::handle_mouse(const SDL_Event& event) {
    // Mouse events that SDL makes up from fingers are handled as the fingers themselves.
    if (event.type == SDL_MOUSEMOTION) {
        if (!mouse_down_ || event.motion.which == SDL_TOUCH_MOUSEID) return false;
        input_.touch_move(0, to_screen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        return true;
    }
    const SDL_MouseButtonEvent& button = event.button;
    if (button.button != SDL_BUTTON_LEFT || button.which == SDL_TOUCH_MOUSEID) return false;
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (down == mouse_down_) return false;
    mouse_down_ = down;
    if (down) input_.touch_down(0, to_screen(static_cast<float>(button.x), static_cast<float>(button.y)));
    else input_.touch_up(0);
    return true;
}

bool SdlInputMapper::handle_finger(const SDL_TouchFingerEvent& finger) {
    if (finger.touchId == SDL_MOUSE_TOUCHID) return false;  // made up from the mouse, which is touch 0 already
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

int SdlInputMapper::finger_id(SDL_FingerID finger) {
    int id = 1;  // 0 is the mouse
    for (bool taken = true; taken; ) {
        taken = std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; });
        if (taken) ++id;
    }
    fingers_[finger] = id;
    return id;
}

Vec2 SdlInputMapper::to_screen(float window_x, float window_y) const {
    float sx = static_cast<float>(pixel_width_) / static_cast<float>(window_width_);
    float sy = static_cast<float>(pixel_height_) / static_cast<float>(window_height_);
    float x = std::clamp(window_x * sx, 0.0f, static_cast<float>(pixel_width_ - 1));
    float y = std::clamp(window_y * sy, 0.0f, static_cast<float>(pixel_height_ - 1));
    return {x, static_cast<float>(pixel_height_ - 1) - y};
}

void SdlInputMapper::focus_lost() {
    input_.release_all();
    held_keys_.clear();
    held_buttons_.clear();
    horizontal_ = vertical_ = 0;
    mouse_down_ = false;
    fingers_.clear();
}

}  // namespace astral
