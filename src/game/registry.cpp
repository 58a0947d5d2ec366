#include "game/registry.h"

#include "engine/core/type_info.h"

namespace astral {

// Each folder registers its own component types.
void register_flow_types(TypeRegistry& registry);
void register_player_types(TypeRegistry& registry);
void register_combat_types(TypeRegistry& registry);
void register_boss_types(TypeRegistry& registry);
void register_presentation_types(TypeRegistry& registry);
void register_online_types(TypeRegistry& registry);
void register_ads_types(TypeRegistry& registry);

void register_game_types(TypeRegistry& registry) {
    register_flow_types(registry);
    register_player_types(registry);
    register_combat_types(registry);
    register_boss_types(registry);
    register_presentation_types(registry);
    register_online_types(registry);
    register_ads_types(registry);
}

}  // namespace astral
