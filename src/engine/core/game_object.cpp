/*
 * Holds an object's own state and passes each change with wider effects on to its World. The
 * setters store the new value first and then notify the world, handing over what it can no longer
 * read from the object; setting an equal value does nothing.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace astral {

GameObject::GameObject(World& world, std::string name, bool is_template)
    : world_(world), name_(std::move(name)), is_template_(is_template), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::set_name(std::string name) {
    if (name == name_) return;
    std::string old = std::exchange(name_, std::move(name));
    world_.rename(*this, old);
}

void GameObject::set_tag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::exchange(tag_, std::move(tag));
    world_.retag(*this, old);
}

void GameObject::set_active(bool active) {
    if (active == active_self_) return;
    active_self_ = active;
    const Transform* parent = transform_.parent();
    // A root counts as having an active parent. Under an inactive parent, set_active(true) changes
    // the object's own flag but passes false here.
    world_.refresh_active(*this, parent ? parent->object().active_in_hierarchy() : true);
}

Component* GameObject::add_component(const TypeInfo& type) {
    if (!type.create) return nullptr;
    return &attach(type.create());
}

Component& GameObject::attach(std::unique_ptr<Component> component) { return world_.attach(*this, std::move(component)); }

std::string GameObject::path() const {
    std::string out = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) out = t->object().name() + "/" + out;
    return out;
}

bool is_marked_for_destroy(const GameObject& object) { return object.marked_for_destroy(); }
const GameObject& object_of(const Component& component) { return component.object(); }

}  // namespace astral
