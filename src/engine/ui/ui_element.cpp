/*
 * Turns an element's transform into a screen rectangle for hit tests, and calls operations on
 * components by name through their type information. Elements report coming and going to the UI
 * system, whose kept list depends on it.
 */
#include "engine/ui/ui_element.h"

#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(UiElement, ASTRAL_FIELD(size), ASTRAL_FIELD(pivot), ASTRAL_FIELD(raycast_target));
ASTRAL_DEFINE_RECORD(UiAction, ASTRAL_FIELD(target), ASTRAL_FIELD(operation));

PixelRect UiElement::screen_rect() const {
    Vec3 p = transform().position();
    Vec3 s = transform().lossy_scale();
    float w = size.x * s.x, h = size.y * s.y;
    // With size 100 x 30, scale 2 and a centred pivot at (300, 200), the rectangle starts at (200,
    // 170) and measures 200 x 60.
    return {p.x - pivot.x * w, p.y - pivot.y * h, w, h};
}

bool UiElement::hit(Vec2 screen) const {
    return screen_rect().contains(screen.x, screen.y);
}

void UiElement::on_enable() {
    world().ui().elements_changed();
}
void UiElement::on_disable() {
    world().ui().elements_changed();
}

void UiAction::invoke(World& world) const {
    Component* component = target.get();
    if (!component) {
        world.log().error("A UI action '" + operation + "' has no target component.");
        return;
    }
    const Method* method = nullptr;
    // The walk goes from the component's own type to its bases, so the most derived operation
    // wins.
    for (const TypeInfo* t = &component->type(); t && !method; t = t->base) method = t->find_method(operation);
    if (!method) {
        world.log().error("The component " + std::string(component->type().name) + " on '" +
                          component->object().path() + "' has no operation '" + operation + "'.");
        return;
    }
    method->invoke(*component);
}

void invoke_all(World& world, const std::vector<UiAction>& actions) {
    for (const UiAction& action : actions) action.invoke(world);
}

}  // namespace astral
