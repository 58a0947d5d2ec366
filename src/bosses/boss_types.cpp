/*
 * Adds the battleship, flagship and mothership component classes to the type registry that the
 * caller passes in.
 */
#include "bosses/battleship_boss.h"
#include "bosses/flagship_boss.h"
#include "bosses/mothership_boss.h"
#include "engine/core/type_info.h"

namespace astral {

void register_boss_types(TypeRegistry& registry) {
    registry.add<BattleshipBoss>();
    registry.add<FlagshipBoss>();
    registry.add<MothershipBoss>();
}

}  // namespace astral
