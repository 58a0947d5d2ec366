#pragma once
// Pointer input for the UI: touches press buttons, drag sliders, focus input fields and push on-screen buttons.
// Runs at step 1 of every frame, right after the input is sampled, in the headless runner too.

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
    /// An on-screen button of that name went down this frame.
    bool on_screen_button_down(std::string_view name) const;
    InputField* focused_field() const;
    void set_focus(InputField* field);

    void process_input();

private:
    struct Press {
        int touch_id;
        Ref<UiElement> element;
    };
    void begin_press(int touch_id, UiElement& element, Vec2 position);
    void end_press(const Press& press, Vec2 position);
    void drag(const Press& press, Vec2 position);

    World& world_;
    std::vector<Press> presses_;
    std::vector<std::string> buttons_down_;
    Ref<InputField> focused_;
};

}  // namespace astral
