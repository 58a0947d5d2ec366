/*
 * Implements the behaviour shared by all components, mostly by forwarding to the owning object and
 * its world. Enabling is a stored flag whose changes reach the world once the component is awake,
 * and routines run in the world's scheduler on the component's behalf.
 */
#include "engine/core/component.h"

#include <algorithm>

#include "engine/core/type_info.h"
#include "engine/core/world.h"

namespace astral {

Component::~Component() = default;

ASTRAL_DEFINE_COMPONENT(Component, ::astral::member(::astral::make_field<&Component::enabled_>("enabled")));

const TypeInfo& Component::type() const { return static_type(); }

Transform& Component::transform() const { return object_->transform(); }

World& Component::world() const { return object_->world(); }

void Component::set_enabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Before awakening only the flag is stored; afterwards the world is told, and the flag must
    // already hold its new value by then.
    if (awoken_) world().refresh_effective(*this);
}

RoutineHandle Component::start_routine(Routine routine) {
    // Only the object's state matters here, not enabled_. A refusal is logged and gives an empty
    // handle.
    if (!object_->active_in_hierarchy() || object_->is_template()) {
        world().log().error("Can't start a routine on the inactive object '" + object_->path() + "'.");
        return {};
    }
    return world().routines().start(std::move(routine), *this);
}

void Component::stop_routine(RoutineHandle handle) { world().routines().stop(handle); }

void Component::stop_all_routines() {
    // The list is moved out first, so the loop stays valid even if stopping a slot alters
    // routines_.
    std::vector<uint32_t> slots = std::move(routines_);
    routines_.clear();
    for (uint32_t slot : slots) world().routines().stop_slot(slot);
}

}  // namespace astral
