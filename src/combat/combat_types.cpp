#include "engine/core/type_info.h"
#include "combat/powerup.h"

namespace astral {

void register_combat_types(TypeRegistry& registry) {
    registry.add<ArmorCrystal>();
    registry.add<ExpCrystal>();
    registry.add<HealCrystal>();
    registry.add<LifeCrystal>();
}

}  // namespace astral
