#pragma once
// Pointer input for the UI: touches press buttons, drag sliders, focus input fields and push on-screen buttons.
// Runs at step 1 of every frame, right after the input is sampled, in the headless runner too.
// A touch that begins outside the focused input field takes the focus away; the slider pressed last follows the
// "Horizontal" axis one step per push (keyboard arrows), so every widget works without a pointer too.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vec.h"

namespace astral {

class World;
class UiElement;
class Button;
class Slider;
class InputField;

class UiSystem {
public:
    explicit UiSystem(World& world) : world_(world) {}

    /// Every raycast-target element under the point (active, enabled), topmost first.
    std::vector<UiElement*> raycast_all(Vec2 screen) const;
    /// Every active, enabled element in draw order: depth first, later siblings on top.
    std::vector<UiElement*> elements_in_draw_order() const;
    /// Called by elements as they come into play or leave it: the kept element list is collected again.
    void elements_changed() { elements_kept_ = false; }
    /// The slider that keyboard steps move (the one pressed last), or nullptr.
    Slider* selected_slider() const;
    /// An on-screen button of that name went down this frame.
    bool on_screen_button_down(std::string_view name) const;
    InputField* focused_field() const;
    void set_focus(InputField* field);

    void process_input();

private:
    /// The elements in draw order, collected again only after an element came or went or an object was
    /// re-parented.
    const std::vector<UiElement*>& cached_elements() const;

    struct Press {
        int touch_id;
        Ref<UiElement> element;
    };
    void begin_press(int touch_id, UiElement& element, Vec2 position);
    void end_press(const Press& press, Vec2 position);
    void drag(const Press& press, Vec2 position);
    void step_selected_slider();

    World& world_;
    std::vector<Press> presses_;
    std::vector<std::string> buttons_down_;
    Ref<InputField> focused_;
    Ref<Slider> selected_slider_;
    float last_horizontal_ = 0;
    mutable std::vector<UiElement*> elements_;
    mutable uint64_t elements_version_ = 0;
    mutable bool elements_kept_ = false;
};

}  // namespace astral
