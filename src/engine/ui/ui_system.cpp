/*
 * Turns touches and axis pushes into presses, slider values and focus changes on the UI elements.
 * Each frame handles the touches first, then keyboard navigation, then the selected slider's step,
 * so the keys already see what the touches changed. Hit tests and navigation share one kept list
 * in draw order and read it backwards to find what lies on top. Elements are remembered through
 * Refs and checked again on use, since an action may remove or disable them between frames.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"

namespace astral {
namespace {

// Elements in draw order: depth first, later siblings on top.
void collect(GameObject& object, std::vector<UiElement*>& out) {
    // An inactive object takes its whole subtree out of the list.
    if (!object.active_in_hierarchy()) return;
    static const TypeInfo& element = UiElement::static_type();
    for (const auto& c : object.components()) {
        // The registered type chain is shorter to walk than a dynamic_cast, and this runs for every component.
        if (c->enabled() && c->type().is_a(element)) out.push_back(static_cast<UiElement*>(c.get()));
    }
    for (Transform* child : object.transform().children()) collect(child->object(), out);
}

// Texts and images are not listed here, so a touch passes through them to the widget beneath. A
// button that is not interactable still counts and takes the touch, though its click does nothing.
bool interactive(const UiElement& e) {
    return dynamic_cast<const Button*>(&e) || dynamic_cast<const OnScreenButton*>(&e) ||
           dynamic_cast<const Slider*>(&e) || dynamic_cast<const InputField*>(&e);
}

constexpr float kSliderSteps = 20;  ///< keyboard steps across a slider's range

bool focusable(const UiElement& e) {
    if (const auto* button = dynamic_cast<const Button*>(&e))
        return button->interactable && button->navigable;
    return dynamic_cast<const Slider*>(&e) != nullptr;
}

/// Whether `object` is `root` or lies below it.
bool within(const GameObject& object, const GameObject& root) {
    return &object == &root || object.transform().is_descendant_of(root.transform());
}

/// The push of an axis this frame: its value when it left 0, else 0.
float push(float value, float& last) {
    // Axis values 0, 1, 1, 0 give pushes 0, 1, 0, 0. A jump from 1 to -1 without passing 0 is no
    // push.
    float pushed = value != 0 && last == 0 ? value : 0;
    last = value;
    return pushed;
}

Vec2 centre(const UiElement& e) {
    PixelRect r = e.screen_rect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace

std::vector<UiElement*> UiSystem::elements_in_draw_order() const {
    return cached_elements();
}

const std::vector<UiElement*>& UiSystem::cached_elements() const {
    // The flag covers elements that came or went; the version covers re-parenting, which changes
    // the order without enabling or disabling anything.
    if (elements_kept_ && elements_version_ == world_.reparent_version()) return elements_;
    elements_.clear();
    for (GameObject* root : world_.roots()) collect(*root, elements_);
    elements_version_ = world_.reparent_version();
    elements_kept_ = true;
    return elements_;
}

std::vector<UiElement*> UiSystem::raycast_all(Vec2 screen) const {
    const std::vector<UiElement*>& all = cached_elements();
    std::vector<UiElement*> hits;
    const GameObject* modal_root = modal();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (modal_root && !within((*it)->object(), *modal_root)) continue;
        if ((*it)->raycast_target && (*it)->hit(screen)) hits.push_back(*it);
    }
    return hits;
}

GameObject* UiSystem::modal() const {
    GameObject* root = modal_.alive() ? modal_.get() : nullptr;  // one on its way out holds nothing
    // A modal root that is merely inactive holds nothing either, but stays remembered and takes
    // over again once active.
    return root && root->active_in_hierarchy() ? root : nullptr;
}

void UiSystem::set_modal(GameObject* root) {
    modal_ = root;
    // Capture starts at once here, without waiting for the next process_input.
    world_.input().set_captured(root != nullptr);
}

UiElement* UiSystem::navigation_focus() const {
    UiElement* focus = nav_focus_.get();
    // The remembered element counts only while it can still be pressed and its panel is the
    // reachable one; otherwise navigate picks a new focus.
    if (!navigating_ || !focus || !focus->is_active_and_enabled() || !focusable(*focus)) return nullptr;
    std::vector<UiElement*> reachable = navigable();
    return std::find(reachable.begin(), reachable.end(), focus) != reachable.end() ? focus : nullptr;
}

std::vector<UiElement*> UiSystem::navigable() const {
    // The topmost panel with anything to press: the child of a canvas (a root) that holds the last focusable
    // element drawn; buttons lying loose on a canvas form one panel, and so does a modal canvas as a whole.
    const std::vector<UiElement*>& all = cached_elements();
    const GameObject* modal_root = modal();
    const GameObject* panel = nullptr;
    for (auto it = all.rbegin(); it != all.rend() && !panel; ++it) {
        if (!focusable(**it) || (modal_root && !within((*it)->object(), *modal_root))) continue;
        panel = modal_root ? modal_root : &(*it)->object();
        // Climbs until the parent is a root: for canvas > menu > row > button, it goes from button
        // to row to menu and stops there.
        while (panel->transform().parent() && panel->transform().parent()->parent())
            panel = &panel->transform().parent()->object();
        // A button directly on the canvas never climbed, so the canvas itself becomes the panel.
        if (panel == &(*it)->object() && panel->transform().parent()) panel = &panel->transform().parent()->object();
    }
    std::vector<UiElement*> reachable;
    if (!panel) return reachable;
    const bool loose = !modal_root && !panel->transform().parent();  // a canvas: its loose elements only
    for (UiElement* e : all) {
        const Transform* parent = e->object().transform().parent();
        // On a loose canvas only its direct children and the canvas object itself count, so
        // elements inside its other panels stay out of reach.
        bool in_panel = loose ? parent == &panel->transform() || &e->object() == panel : within(e->object(), *panel);
        if (focusable(*e) && in_panel) reachable.push_back(e);
    }
    return reachable;
}

// Picks the lowest score among the elements ahead of the focus, and keeps the focus where it is if
// none lies that way.
UiElement* UiSystem::next_focus(const std::vector<UiElement*>& candidates, float dx, float dy) const {
    UiElement* current = nav_focus_.get();
    if (!current || std::find(candidates.begin(), candidates.end(), current) == candidates.end())
        return candidates.empty() ? nullptr : candidates.front();
    Vec2 from = centre(*current);
    UiElement* best = nullptr;
    float best_score = 0;
    for (UiElement* e : candidates) {
        if (e == current) continue;
        Vec2 to = centre(*e);
        float along = (to.x - from.x) * dx + (to.y - from.y) * dy;
        // Elements behind or exactly level with the focus are not in the pushed direction.
        if (along <= 0) continue;
        float across = std::fabs((to.x - from.x) * dy) + std::fabs((to.y - from.y) * dx);
        // Pushing right, an element 100 straight ahead scores 100, while one 60 ahead and 40 up
        // scores 60 + 80 = 140 and loses.
        float score = along + 2 * across;  // the one straight that way before one off to the side
        if (!best || score < best_score) {
            best = e;
            best_score = score;
        }
    }
    return best ? best : current;
}

void UiSystem::navigate() {
    Input& input = world_.input();
    // Both axes are read before any return, so their last values stay current;
    // step_selected_slider compares them afterwards.
    const float horizontal = push(input.captured_axis("Horizontal"), last_horizontal_);
    const float vertical = push(input.captured_axis("Vertical"), last_vertical_);
    if (!navigating_ && horizontal == 0 && vertical == 0) return;  // touch play: nothing to look at
    std::vector<UiElement*> candidates = navigable();
    if (candidates.empty()) return;
    auto listed = [&](const UiElement* e) {
        return std::find(candidates.begin(), candidates.end(), e) != candidates.end();
    };
    UiElement* focus = navigation_focus();
    if (horizontal != 0 || vertical != 0) {
        if (!focus) {
            // The first push shows the focus: on the slider in use, where it was, or on the first element.
            navigating_ = true;
            Slider* slider = selected_slider();
            nav_focus_ = slider && listed(slider)   ? slider
                         : listed(nav_focus_.get()) ? nav_focus_.get()
                                                    : candidates.front();
            return;
        }
        // The focus stays, and step_selected_slider handles the push.
        if (dynamic_cast<Slider*>(focus) && vertical == 0) return;  // left and right step the slider
        // A vertical push wins when both axes are pushed in the same frame.
        float dx = vertical != 0 ? 0 : (horizontal > 0 ? 1.0f : -1.0f);
        float dy = vertical > 0 ? 1.0f : vertical < 0 ? -1.0f : 0;
        nav_focus_ = next_focus(candidates, dx, dy);
        // A slider that gains the focus also becomes the one that later pushes step.
        if (auto* slider = dynamic_cast<Slider*>(nav_focus_.get())) selected_slider_ = slider;
        return;
    }
    if (navigating_ && !focus) {
        // The panel changed under the focus (a press opened another screen): the focus moves on to the new
        // one.
        focus = candidates.front();
        nav_focus_ = focus;
    }
    auto* button = dynamic_cast<Button*>(focus);
    // Reached only in a frame without a new axis push, since those return above.
    if (button && input.captured_button_down("Submit")) {
        // Used up before the click, so the actions it runs do not find the same press again.
        input.consume("Submit");
        button->click();
    }
}

bool UiSystem::on_screen_button_down(std::string_view name) const {
    return std::find(buttons_down_.begin(), buttons_down_.end(), name) != buttons_down_.end();
}

InputField* UiSystem::focused_field() const {
    InputField* field = focused_.get();
    // The field's own flag must agree with the reference, and a disabled field does not count as
    // focused.
    return field && field->focused_ && field->is_active_and_enabled() ? field : nullptr;
}

Slider* UiSystem::selected_slider() const {
    Slider* slider = selected_slider_.get();
    return slider && slider->is_active_and_enabled() ? slider : nullptr;
}

void UiSystem::set_focus(InputField* field) {
    // The old field's flag is cleared first, so at most one field set through here holds it.
    if (InputField* old = focused_.get(); old && old != field) old->focused_ = false;
    focused_ = field;
    if (field) field->focused_ = true;
}

void UiSystem::process_input() {
    // Names last one frame: a held on-screen button is reported only when it goes down.
    buttons_down_.clear();
    Input& input = world_.input();
    input.set_captured(modal() != nullptr);  // a modal panel removed without ending its capture releases it
    for (const Touch& touch : input.all_touches()) {
        // A press is tied to its touch id, so several fingers can hold different widgets at once.
        auto press = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.touch_id == touch.id; });
        switch (touch.phase) {
            case TouchPhase::began: {
                navigating_ = false;
                UiElement* pressed = nullptr;
                // The hits come topmost first, so the first interactive one takes the touch.
                for (UiElement* hit : raycast_all(touch.position)) {
                    if (interactive(*hit)) {
                        pressed = hit;
                        break;
                    }
                }
                // Pressing the focused field again keeps its focus; pressing elsewhere, even on
                // nothing, drops it.
                if (InputField* field = focused_field(); field && pressed != field) set_focus(nullptr);
                if (pressed) begin_press(touch.id, *pressed, touch.position);
                break;
            }
            case TouchPhase::moved:
            case TouchPhase::stationary:
                if (press != presses_.end()) drag(*press, touch.position);
                break;
            case TouchPhase::ended:
            case TouchPhase::cancelled:
                if (press != presses_.end()) {
                    // Copied because erasing invalidates the iterator, and erased first so that
                    // the press is already gone when a click runs its actions.
                    Press ended = *press;
                    presses_.erase(press);
                    if (touch.phase == TouchPhase::ended) end_press(ended, touch.position);
                    else if (auto* b = dynamic_cast<Button*>(ended.element.get())) b->pressed_ = false;
                }
                break;
        }
    }
    step_selected_slider();
}

void UiSystem::step_selected_slider() {
    // Saved before navigate overwrites it; the push is then worked out from the old and new
    // values.
    const float horizontal = last_horizontal_;
    navigate();
    const float pushed = last_horizontal_ != 0 && horizontal == 0 ? last_horizontal_ : 0;
    Slider* slider = selected_slider();
    if (!slider || pushed == 0) return;
    if (UiElement* focus = navigation_focus(); focus && focus != slider) return;  // the keys are on a button
    // A range of 0 to 10 moves by 0.5 per push.
    float step = (slider->max_value - slider->min_value) / kSliderSteps;
    slider->set_value(slider->value() + (pushed > 0 ? step : -step));
}

// Sliders, on-screen buttons and input fields react as the touch goes down; a button only looks
// pressed until end_press decides.
void UiSystem::begin_press(int touch_id, UiElement& element, Vec2 position) {
    presses_.push_back({touch_id, &element});
    if (auto* b = dynamic_cast<Button*>(&element)) b->pressed_ = true;
    if (auto* o = dynamic_cast<OnScreenButton*>(&element)) buttons_down_.push_back(o->button_name);
    if (auto* s = dynamic_cast<Slider*>(&element)) {
        selected_slider_ = s;
        s->set_value(s->value_at(position.x));
    }
    if (auto* f = dynamic_cast<InputField*>(&element)) set_focus(f);
}

void UiSystem::drag(const Press& press, Vec2 position) {
    // The slider follows the finger even off its rectangle, as value_at clamps the position. An
    // element gone meanwhile fails the cast and is skipped.
    if (auto* s = dynamic_cast<Slider*>(press.element.get())) s->set_value(s->value_at(position.x));
}

void UiSystem::end_press(const Press& press, Vec2 position) {
    auto* b = dynamic_cast<Button*>(press.element.get());
    if (!b) return;
    b->pressed_ = false;
    // Sliding off the button before letting go gives up the click.
    if (b->screen_rect().contains(position.x, position.y)) b->click();
}

}  // namespace astral
