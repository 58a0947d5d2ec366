/*
 * Holds the widgets' own rules: value ranges, text editing and clicks. The UI system decides which
 * widget a touch reaches and then calls in here; changed sliders and clicked buttons run their
 * action lists. Input fields keep UTF-8 text and edit it by whole characters, pulling the frame's
 * typing from the input while focused.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Text, ASTRAL_FIELD(text), ASTRAL_FIELD(font_size), ASTRAL_FIELD(color),
                        ASTRAL_FIELD(alignment), ASTRAL_FIELD(bold), ASTRAL_FIELD(caption),
                        ASTRAL_FIELD(caption_offset), ASTRAL_FIELD(caption_color));
ASTRAL_DEFINE_COMPONENT(Image, ASTRAL_FIELD(color), ASTRAL_FIELD(shape), ASTRAL_FIELD(ring_width),
                        ASTRAL_FIELD(fill_method), ASTRAL_FIELD(clockwise),
                        ::astral::member(::astral::make_field<&Image::fill_amount_>("fill_amount")));
ASTRAL_DEFINE_COMPONENT(Slider, ASTRAL_FIELD(min_value), ASTRAL_FIELD(max_value), ASTRAL_FIELD(track_color),
                        ASTRAL_FIELD(fill_color), ASTRAL_FIELD(on_value_changed),
                        ::astral::member(::astral::make_field<&Slider::value_>("value")));
ASTRAL_DEFINE_COMPONENT(InputField, ASTRAL_FIELD(text), ASTRAL_FIELD(character_limit),
                        ASTRAL_FIELD(placeholder), ASTRAL_FIELD(text_component),
                        ASTRAL_FIELD(counter_component));
ASTRAL_DEFINE_COMPONENT(Button, ASTRAL_FIELD(interactable), ASTRAL_FIELD(navigable), ASTRAL_FIELD(on_click));
ASTRAL_DEFINE_COMPONENT(OnScreenButton, ASTRAL_FIELD(button_name), ASTRAL_FIELD(press_radius));

bool OnScreenButton::hit_within(const PixelRect& r, Vec2 screen) const {
    float dx = screen.x - (r.x + r.width / 2), dy = screen.y - (r.y + r.height / 2);
    // A press_radius of 1 is the largest circle inside the rectangle: 100 x 60 gives a radius of
    // 30.
    float radius = press_radius * std::min(r.width, r.height) / 2;
    return dx * dx + dy * dy <= radius * radius;
}

void Image::set_fill_amount(float amount) {
    // Not a number (a bar of 0 / 0) shows empty rather than poisoning the drawing.
    fill_amount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void Slider::set_value(float value) {
    if (std::isnan(value)) return;
    // The bounds are sorted because clamp needs low before high, and a slider may run from a
    // larger to a smaller value.
    float clamped = std::clamp(value, std::min(min_value, max_value), std::max(min_value, max_value));
    // Actions run only on a real change, so one that sets the same value again does not loop.
    if (clamped == value_) return;
    value_ = clamped;
    invoke_all(world(), on_value_changed);
}

float Slider::value_at(float screen_x) const {
    PixelRect r = screen_rect();
    // A track from 100, 200 wide, touched at 150 gives 0.25, or 2.5 on a range of 0 to 10.
    float t = r.width > 0 ? std::clamp((screen_x - r.x) / r.width, 0.0f, 1.0f) : 0.0f;
    return min_value + (max_value - min_value) * t;
}

void InputField::activate() { world().ui().set_focus(this); }

namespace {
size_t utf8_length(std::string_view s) {
    // Continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once.
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

void InputField::type(std::string_view typed) {
    for (size_t i = 0; i < typed.size();) {
        size_t len = 1;
        auto lead = static_cast<unsigned char>(typed[i]);
        // The lead byte tells the character's length, so it is added or refused whole: 0xC3 takes
        // two bytes.
        if (lead >= 0xF0) len = 4;
        else if (lead >= 0xE0) len = 3;
        else if (lead >= 0xC0) len = 2;
        std::string_view ch = typed.substr(i, len);
        i += len;
        if (lead < 0x20 || lead == 0x7F) continue;  // control characters are not text
        // The limit counts characters, not bytes, and the rest of the input is dropped once it is
        // reached.
        if (character_limit > 0 && utf8_length(text) >= static_cast<size_t>(character_limit)) break;
        text += ch;
    }
}

void InputField::set_text(std::string_view replacement) {
    text.clear();
    // Goes through type, so control characters and the limit are handled alike.
    type(replacement);
}

int InputField::length() const {
    return static_cast<int>(utf8_length(text));
}

void InputField::erase_last() {
    while (!text.empty()) {
        char last = text.back();
        text.pop_back();
        // Continuation bytes are removed until the lead byte has gone too.
        if ((last & 0xC0) != 0x80) break;
    }
}

void InputField::take_typing() {
    // The frame number keeps repeated calls in one frame from adding the same typing twice.
    if (!focused_ || typing_taken_in_frame_ == world().frame_count()) return;
    typing_taken_in_frame_ = world().frame_count();
    const Input& input = world().input();
    if (!input.typed_text().empty()) type(input.typed_text());
    // Backspaces apply after the frame's typed text, so they can remove it.
    for (int i = 0; i < input.backspaces(); ++i) erase_last();
}

void InputField::update() {
    take_typing();
    // The placeholder disappears on focus, before anything is typed.
    if (Text* label = text_component.get()) label->text = text.empty() && !focused_ ? placeholder : text;
    if (Text* counter = counter_component.get(); counter && character_limit > 0)
        counter->text = std::to_string(length()) + "/" + std::to_string(character_limit);
}

void Button::click() {
    // Checked here so that touch and Submit obey the same rule.
    if (interactable && is_active_and_enabled()) invoke_all(world(), on_click);
}

}  // namespace astral
