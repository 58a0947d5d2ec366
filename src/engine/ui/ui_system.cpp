#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"

namespace astral {
namespace {

// Elements in draw order: depth first, later siblings on top.
void collect(GameObject& object, std::vector<UiElement*>& out) {
    if (!object.active_in_hierarchy()) return;
    static const TypeInfo& element = UiElement::static_type();
    for (const auto& c : object.components()) {
        // The registered type chain is shorter to walk than a dynamic_cast, and this runs for every component.
        if (c->enabled() && c->type().is_a(element)) out.push_back(static_cast<UiElement*>(c.get()));
    }
    for (Transform* child : object.transform().children()) collect(child->object(), out);
}

bool interactive(const UiElement& e) {
    return dynamic_cast<const Button*>(&e) || dynamic_cast<const OnScreenButton*>(&e) ||
           dynamic_cast<const Slider*>(&e) || dynamic_cast<const InputField*>(&e);
}

constexpr float kSliderSteps = 20;  ///< keyboard steps across a slider's range

}  // namespace

std::vector<UiElement*> UiSystem::elements_in_draw_order() const {
    return cached_elements();
}

const std::vector<UiElement*>& UiSystem::cached_elements() const {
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
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->raycast_target && (*it)->screen_rect().contains(screen.x, screen.y)) hits.push_back(*it);
    }
    return hits;
}

bool UiSystem::on_screen_button_down(std::string_view name) const {
    return std::find(buttons_down_.begin(), buttons_down_.end(), name) != buttons_down_.end();
}

InputField* UiSystem::focused_field() const {
    InputField* field = focused_.get();
    return field && field->focused_ && field->is_active_and_enabled() ? field : nullptr;
}

Slider* UiSystem::selected_slider() const {
    Slider* slider = selected_slider_.get();
    return slider && slider->is_active_and_enabled() ? slider : nullptr;
}

void UiSystem::set_focus(InputField* field) {
    if (InputField* old = focused_.get(); old && old != field) old->focused_ = false;
    focused_ = field;
    if (field) field->focused_ = true;
}

void UiSystem::process_input() {
    buttons_down_.clear();
    const Input& input = world_.input();
    for (const Touch& touch : input.touches()) {
        auto press = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.touch_id == touch.id; });
        switch (touch.phase) {
            case TouchPhase::began: {
                UiElement* pressed = nullptr;
                for (UiElement* hit : raycast_all(touch.position)) {
                    if (interactive(*hit)) {
                        pressed = hit;
                        break;
                    }
                }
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
    float horizontal = world_.input().axis("Horizontal");
    float push = horizontal != 0 && last_horizontal_ == 0 ? horizontal : 0;
    last_horizontal_ = horizontal;
    Slider* slider = selected_slider();
    if (!slider || push == 0) return;
    float step = (slider->max_value - slider->min_value) / kSliderSteps;
    slider->set_value(slider->value() + (push > 0 ? step : -step));
}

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
    if (auto* s = dynamic_cast<Slider*>(press.element.get())) s->set_value(s->value_at(position.x));
}

void UiSystem::end_press(const Press& press, Vec2 position) {
    auto* b = dynamic_cast<Button*>(press.element.get());
    if (!b) return;
    b->pressed_ = false;
    if (b->screen_rect().contains(position.x, position.y)) b->click();
}

}  // namespace astral
