#pragma once
// Pointer input for the UI: touches press buttons, drag sliders, focus input fields and push on-screen
// buttons. Runs at step 1 of every frame, right after the input is sampled, in the headless runner too. A
// touch that begins outside the focused input field takes the focus away; the slider pressed last follows the
// "Horizontal" axis one step per push (keyboard arrows), so every widget works without a pointer too.
//
// Keyboard and pad navigation: a push of the "Vertical" or "Horizontal" axis (arrows, the pad) shows a focus
// on a button or slider of the topmost panel that has any, and moves it to the nearest one that way; "Submit"
// presses the focused button and is used up, so that the same key does nothing else. A touch hides the focus
// again. Only the topmost panel is reachable: what a panel covers cannot be pressed by key either.
//
// A modal panel (an advertisement over the screen) takes all input: the world's input is captured, so the
// game reads none, and only the modal panel's elements answer touches and keys.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/placement_memo.h"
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
    /// The topmost of those that `wanted` accepts, or nullptr; the search ends there.
    UiElement* raycast_first(Vec2 screen, const std::function<bool(const UiElement&)>& wanted) const;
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
    /// The button or slider that keys and the pad act on, when its focus is shown; else nullptr.
    UiElement* navigation_focus() const;
    /// Makes `root`'s subtree modal (nullptr ends it); captures the world's input meanwhile.
    void set_modal(GameObject* root);
    GameObject* modal() const;

    void process_input();

private:
    /// The elements in draw order, collected again only after an element came or went or an object was
    /// re-parented.
    const std::vector<UiElement*>& cached_elements() const;
    /// Whether `element` answers a touch at `screen` now: a raycast target, within `modal_root` if there is
    /// one, its shape under the point.
    static bool touched(const UiElement& element, Vec2 screen, const GameObject* modal_root,
                        PlacementMemo& placements);

    struct Press {
        int touch_id;
        Ref<UiElement> element;
    };
    void begin_press(int touch_id, UiElement& element, Vec2 position);
    void end_press(const Press& press, Vec2 position);
    void drag(const Press& press, Vec2 position);
    void step_selected_slider();
    /// The buttons and sliders that keys can reach now, in draw order.
    std::vector<UiElement*> navigable() const;
    void navigate();
    /// The focused element after a push of (dx, dy), or the first one when none is focused.
    UiElement* next_focus(const std::vector<UiElement*>& candidates, float dx, float dy) const;

    World& world_;
    std::vector<Press> presses_;
    std::vector<std::string> buttons_down_;
    Ref<InputField> focused_;
    Ref<Slider> selected_slider_;
    float last_horizontal_ = 0, last_vertical_ = 0;
    Ref<UiElement> nav_focus_;
    bool navigating_ = false;  ///< keys or the pad moved last (not a touch): the focus is shown
    Ref<GameObject> modal_;
    mutable std::vector<UiElement*> elements_;
    mutable uint64_t elements_version_ = 0;
    mutable bool elements_kept_ = false;
};

}  // namespace astral
