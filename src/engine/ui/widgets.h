#pragma once
// The UI toolkit: text labels, filled images, sliders, input fields, buttons and on-screen touch buttons.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/ui_element.h"

namespace astral {

enum class TextAlign { left, center, right };
ASTRAL_ENUM_NAMES(TextAlign, {"left", 0}, {"center", 1}, {"right", 2});

class Text : public UiElement {
    ASTRAL_COMPONENT(Text, UiElement)
public:
    std::string text;
    float font_size = 24;
    Color color = Color::white();
    TextAlign alignment = TextAlign::center;
    bool bold = false;
    /// A small label beside what the text shows (e.g. "LIVES" by a number): at the text's left, or centred
    /// `caption_offset` canvas units from the text's centre when that is not zero; in `caption_color`, or in
    /// the text's colour when that is fully transparent.
    std::string caption;
    Vec2 caption_offset;
    Color caption_color{0, 0, 0, 0};
};

enum class FillMethod { none, horizontal, radial };
ASTRAL_ENUM_NAMES(FillMethod, {"none", 0}, {"horizontal", 1}, {"radial", 2});

enum class ImageShape { rect, circle, ring, rounded };
ASTRAL_ENUM_NAMES(ImageShape, {"rect", 0}, {"circle", 1}, {"ring", 2}, {"rounded", 3});

class Image : public UiElement {
    ASTRAL_COMPONENT(Image, UiElement)
public:
    Color color = Color::white();
    ImageShape shape = ImageShape::rect;
    float ring_width = 0.2f;  ///< ring thickness as a fraction of the radius
    FillMethod fill_method = FillMethod::none;
    bool clockwise = true;    ///< radial fill direction, starting at the top

    /// The shown fraction, kept in [0, 1] (not a number counts as 0).
    float fill_amount() const { return fill_amount_; }
    void set_fill_amount(float amount);

private:
    float fill_amount_ = 1;
};

class Slider : public UiElement {
    ASTRAL_COMPONENT(Slider, UiElement)
public:
    float min_value = 0;
    float max_value = 1;
    Color track_color{0.3f, 0.3f, 0.4f, 1};
    Color fill_color{0.3f, 0.8f, 1, 1};
    std::vector<UiAction> on_value_changed;

    float value() const { return value_; }
    /// Sets the value, clamped to the range (not a number is ignored); a change calls on_value_changed.
    void set_value(float value);
    /// The value for a screen x position on the track.
    float value_at(float screen_x) const;

private:
    float value_ = 0;
};

class InputField : public UiElement {
    ASTRAL_COMPONENT(InputField, UiElement)
public:
    std::string text;
    int character_limit = 0;  ///< 0: no limit (in characters, UTF-8 aware)
    std::string placeholder;
    Ref<Text> text_component;     ///< shows the text (optional)
    Ref<Text> counter_component;  ///< shows the characters used of the limit, "3/15" (optional)

    bool focused() const { return focused_; }
    /// Gives the field the keyboard focus.
    void activate();
    void deactivate() { focused_ = false; }
    /// Appends typed text (within the limit) or removes characters.
    void type(std::string_view typed);
    void erase_last();
    /// Replaces the whole text, as typing it would (within the limit, no control characters): a platform's
    /// own text field (the browser's) hands its text over this way.
    void set_text(std::string_view replacement);
    /// Characters in the text (UTF-8 aware).
    int length() const;
    /// Takes this frame's typing (text and backspaces) into a focused field's text, once a frame whoever asks
    /// first: the field's own update, or a component that reads the text in the frame the player confirms it
    /// (the last key and Enter can come in one frame).
    void take_typing();

protected:
    void update() override;

private:
    friend class UiSystem;
    bool focused_ = false;
    std::optional<uint64_t> typing_taken_in_frame_;
};

class Button : public UiElement {
    ASTRAL_COMPONENT(Button, UiElement)
public:
    bool interactable = true;
    /// Keys and the pad can focus it; false for buttons of the play screen, where the keys steer the ship.
    bool navigable = true;
    std::vector<UiAction> on_click;

    void click();
    bool pressed() const { return pressed_; }

private:
    friend class UiSystem;
    bool pressed_ = false;
};

/// A touch-screen button that answers by name whether it went down this frame. Only a disc about its centre
/// presses it: a touch on the rim or the corners passes through, so that a finger steering near the screen's
/// edge is not stopped by the button it brushes.
class OnScreenButton : public UiElement {
    ASTRAL_COMPONENT(OnScreenButton, UiElement)
public:
    std::string button_name;
    /// Radius of the pressing disc as a fraction of half the button's smaller side (1: the inscribed circle).
    float press_radius = 1;

    bool hit_within(const PixelRect& rect, Vec2 screen) const override;
};

}  // namespace astral
