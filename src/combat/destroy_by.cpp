/*
 * Both helpers leave the removal to the world: one asks for it at once, the other asks in start()
 * with a delay.
 */
#include "combat/destroy_by.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(DestroyByBoundary);
ASTRAL_DEFINE_COMPONENT(DestroyByTime, ASTRAL_FIELD(lifeTime));

void DestroyByBoundary::on_trigger_exit(Collider& other) { world().destroy(other.object()); }

void DestroyByTime::start() { world().destroy(object(), lifeTime); }

}  // namespace astral
