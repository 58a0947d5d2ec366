#include "engine/input/input.h"

#include <algorithm>
#include <utility>

namespace astral {

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::button(std::string_view name) const { return held_.find(name) != held_.end(); }
bool Input::button_down(std::string_view name) const { return down_.find(name) != down_.end(); }
bool Input::button_up(std::string_view name) const { return up_.find(name) != up_.end(); }

void Input::press(std::string_view button) { queued_buttons_.push_back({std::string(button), true}); }
void Input::release(std::string_view button) { queued_buttons_.push_back({std::string(button), false}); }

void Input::set_axis(std::string_view name, float value) {
    axes_[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
}

void Input::touch_down(int id, Vec2 position) { queued_touches_.push_back({TouchEventKind::down, id, position}); }
void Input::touch_move(int id, Vec2 position) { queued_touches_.push_back({TouchEventKind::move, id, position}); }
void Input::touch_up(int id) { queued_touches_.push_back({TouchEventKind::up, id, {}}); }
void Input::touch_cancel(int id) { queued_touches_.push_back({TouchEventKind::cancel, id, {}}); }

void Input::begin_frame() {
    down_.clear();
    up_.clear();
    for (const ButtonEvent& e : queued_buttons_) {
        if (e.down) {
            if (held_.insert(e.name).second) down_.insert(e.name);
        } else if (held_.erase(e.name) != 0) {
            up_.insert(e.name);
        }
    }
    queued_buttons_.clear();

    // Touches that ended last frame are gone; the rest start the frame stationary.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::ended || t.phase == TouchPhase::cancelled;
    });
    for (Touch& t : touches_) t.phase = TouchPhase::stationary;
    for (const TouchEvent& e : queued_touches_) {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
        switch (e.kind) {
            case TouchEventKind::down:
                if (it == touches_.end()) touches_.push_back({e.id, e.position, TouchPhase::began});
                break;
            case TouchEventKind::move:
                if (it != touches_.end() && !(it->position == e.position)) {
                    it->position = e.position;
                    if (it->phase != TouchPhase::began) it->phase = TouchPhase::moved;
                }
                break;
            case TouchEventKind::up:
            case TouchEventKind::cancel:
                if (it != touches_.end() && it->phase != TouchPhase::began) {
                    it->phase = e.kind == TouchEventKind::up ? TouchPhase::ended : TouchPhase::cancelled;
                } else if (it != touches_.end()) {
                    // Down and up in one frame: the touch begins now and ends next frame.
                    pending_end_.push_back({e.kind, e.id, {}});
                }
                break;
        }
    }
    queued_touches_ = std::move(pending_end_);
    pending_end_.clear();

    typed_text_ = std::move(queued_text_);
    queued_text_.clear();
    backspaces_ = std::exchange(queued_backspaces_, 0);
}

}  // namespace astral
