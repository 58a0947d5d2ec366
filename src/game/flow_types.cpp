#include "engine/core/type_info.h"
#include "game/game_manager.h"

namespace astral {

void register_flow_types(TypeRegistry& registry) {
    registry.add<GameManager>();
}

}  // namespace astral
