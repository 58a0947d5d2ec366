/*
 * Adds the types that run a game's course, from manager to game-over summary, to the registry the
 * caller passes in.
 */
#include "engine/core/type_info.h"
#include "game/extra_life_offer.h"
#include "game/game_manager.h"
#include "game/gameover_summary.h"
#include "game/random_spawn_wave.h"

namespace astral {

void register_flow_types(TypeRegistry& registry) {
    registry.add<GameManager>();
    registry.add<RandomSpawnWave>();
    registry.add<ExtraLifeOffer>();
    registry.add<GameoverSummary>();
}

}  // namespace astral
