/*
 * Turns events that arrive at odd moments into one steady state per frame. The calls for buttons,
 * touches, text and focus append to queues and tell the listener at once; begin_frame() drains
 * those queues in arrival order into the state that readers see. Axes are the exception:
 * set_axis() writes the value straight away, so it can change within a frame. While the capture
 * flag is set, the plain readers answer with neutral values, but the state underneath keeps being
 * updated.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <utility>

namespace astral {

float Input::axis(std::string_view name) const {
    return captured_ ? 0.0f : captured_axis(name);
}

float Input::captured_axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::button(std::string_view name) const {
    return !captured_ && held_.find(name) != held_.end();
}
bool Input::button_down(std::string_view name) const {
    return !captured_ && captured_button_down(name);
}
bool Input::button_up(std::string_view name) const {
    return !captured_ && up_.find(name) != up_.end();
}
bool Input::captured_button_down(std::string_view name) const {
    return down_.find(name) != down_.end();
}

void Input::consume(std::string_view button) {
    // Only the went-down mark goes; the button stays held, and its later release still shows in
    // button_up().
    if (auto it = down_.find(button); it != down_.end()) down_.erase(it);
}

using Kind = InputEvent::Kind;

void Input::notify(Kind kind, std::string_view name, float value, int id, Vec2 position,
                   std::string_view text) const {
    if (!listener_) return;
    InputEvent e;
    e.kind = kind;
    e.name = std::string(name);
    e.value = value;
    e.touch_id = id;
    e.position = position;
    e.text = std::string(text);
    listener_->on_input(e);
}

void Input::press(std::string_view button) {
    queued_buttons_.push_back({std::string(button), true});
    notify(Kind::press, button);
}

void Input::release(std::string_view button) {
    queued_buttons_.push_back({std::string(button), false});
    notify(Kind::release, button);
}

void Input::set_axis(std::string_view name, float value) {
    // A value of 2.5 is stored and reported as 1, so a replay of the reported events gives the
    // same axis.
    float clamped = std::clamp(value, -1.0f, 1.0f);
    axes_[std::string(name)] = clamped;
    notify(Kind::axis, name, clamped);
}

void Input::touch_down(int id, Vec2 position) {
    queued_touches_.push_back({TouchEventKind::down, id, position});
    notify(Kind::touch_down, {}, 0, id, position);
}

void Input::touch_move(int id, Vec2 position) {
    queued_touches_.push_back({TouchEventKind::move, id, position});
    notify(Kind::touch_move, {}, 0, id, position);
}

void Input::touch_up(int id) {
    queued_touches_.push_back({TouchEventKind::up, id, {}});
    notify(Kind::touch_up, {}, 0, id);
}

void Input::touch_cancel(int id) {
    queued_touches_.push_back({TouchEventKind::cancel, id, {}});
    notify(Kind::touch_cancel, {}, 0, id);
}

void Input::type_text(std::string_view text) {
    // Empty text changes nothing, so the listener does not hear of it either.
    if (text.empty()) return;
    queued_text_ += text;
    notify(Kind::text, {}, 0, 0, {}, text);
}

void Input::backspace() {
    ++queued_backspaces_;
    notify(Kind::backspace);
}

void Input::focus_out() {
    queued_focus_.push_back(false);
    notify(Kind::focus_out);
}

void Input::focus_in() {
    queued_focus_.push_back(true);
    notify(Kind::focus_in);
}

void Input::queue(const InputEvent& e) {
    switch (e.kind) {
        case Kind::press: press(e.name); break;
        case Kind::release: release(e.name); break;
        case Kind::axis: set_axis(e.name, e.value); break;
        case Kind::touch_down: touch_down(e.touch_id, e.position); break;
        case Kind::touch_move: touch_move(e.touch_id, e.position); break;
        case Kind::touch_up: touch_up(e.touch_id); break;
        case Kind::touch_cancel: touch_cancel(e.touch_id); break;
        case Kind::text: type_text(e.text); break;
        case Kind::backspace: backspace(); break;
        case Kind::focus_out:
            focus_out();
            break;
        case Kind::focus_in:
            focus_in();
            break;
    }
}

// Buttons and touches let go at the next begin_frame(), since their releases are only queued here;
// the axes read 0 at once.
void Input::release_all() {
    // Queued presses count too: a key pressed and the focus lost before the next frame must not stay held.
    StringSet held = held_;
    // Plays the queued events over a copy of the held set to learn which buttons will be down once
    // the queue is applied; held_ itself changes only in begin_frame().
    for (const ButtonEvent& e : queued_buttons_) {
        if (e.down) held.insert(e.name);
        else held.erase(e.name);
    }
    std::vector<std::string> buttons(held.begin(), held.end());
    std::sort(buttons.begin(), buttons.end());  // a recording of the same session reads the same
    for (const std::string& name : buttons) release(name);
    std::vector<std::string> axes;
    for (const auto& [name, value] : axes_) {
        if (value != 0) axes.push_back(name);
    }
    std::sort(axes.begin(), axes.end());
    for (const std::string& name : axes) set_axis(name, 0);
    std::vector<int> ids;
    for (const Touch& t : touches_) {
        if (t.phase != TouchPhase::ended && t.phase != TouchPhase::cancelled) ids.push_back(t.id);
    }
    for (const TouchEvent& e : queued_touches_) {
        // A touch whose down is still queued has no entry in touches_ yet, so it is added here,
        // once per id.
        if (e.kind == TouchEventKind::down && std::find(ids.begin(), ids.end(), e.id) == ids.end()) ids.push_back(e.id);
    }
    for (int id : ids) touch_cancel(id);
}

void Input::begin_frame() {
    down_.clear();
    up_.clear();
    for (const ButtonEvent& e : queued_buttons_) {
        if (e.down) {
            // A repeated press of a held button finds the name already there and does not count as
            // going down again. A press and release of a free button between two frames set both
            // marks, down and up, and leave it not held.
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
    // Events of a touch that cannot happen in this frame wait for the next one, and so do the ones after them.
    auto hold_back = [&](const TouchEvent& e) { next_frame_.push_back(e); };
    auto held_back = [&](int id) {
        return std::any_of(next_frame_.begin(), next_frame_.end(), [&](const TouchEvent& h) { return h.id == id; });
    };
    for (const TouchEvent& e : queued_touches_) {
        // Once one event of a touch waits, its later ones must wait too, or they would overtake
        // it; other touches go on.
        if (held_back(e.id)) {
            hold_back(e);
            continue;
        }
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
        bool let_go = it != touches_.end() && (it->phase == TouchPhase::ended || it->phase == TouchPhase::cancelled);
        switch (e.kind) {
            case TouchEventKind::down:
                // A second down for a touch that is still on the screen matches neither branch and
                // is dropped.
                if (it == touches_.end()) touches_.push_back({e.id, e.position, TouchPhase::began});
                else if (let_go) hold_back(e);  // the id was let go this frame: the new touch begins next frame
                break;
            case TouchEventKind::move:
                if (let_go) hold_back(e);
                else if (it != touches_.end() && !(it->position == e.position)) {
                    it->position = e.position;
                    // A touch that began this frame keeps that phase though its position is
                    // updated, so readers do not miss the start.
                    if (it->phase != TouchPhase::began) it->phase = TouchPhase::moved;
                }
                break;
            case TouchEventKind::up:
            case TouchEventKind::cancel:
                if (it == touches_.end()) break;
                // For a quick tap, with down and up queued together, the first frame shows began,
                // the second ended, and the third no longer lists the touch.
                if (let_go || it->phase == TouchPhase::began) hold_back(e);  // down and up in one frame: ends next
                else it->phase = e.kind == TouchEventKind::up ? TouchPhase::ended : TouchPhase::cancelled;
                break;
        }
    }
    // The waiting events go to the front of the next queue, ahead of what arrives later.
    queued_touches_ = std::move(next_frame_);
    next_frame_.clear();

    // Replaced even when nothing was typed, so text lasts one frame.
    typed_text_ = std::move(queued_text_);
    queued_text_.clear();
    backspaces_ = std::exchange(queued_backspaces_, 0);

    // Away and back between two frames still counts as away: the game pauses and waits for the player.
    focus_lost_ = std::find(queued_focus_.begin(), queued_focus_.end(), false) != queued_focus_.end();
    // Out then in sets both flags; in then out sets only focus_lost_.
    focus_gained_ = !queued_focus_.empty() && queued_focus_.back();
    if (!queued_focus_.empty()) has_focus_ = queued_focus_.back();
    queued_focus_.clear();
}

}  // namespace astral
