#include "game/game_manager.h"

namespace astral {

// The galaxy and wave schedule: to be built (issue "Enemies, asteroids and the wave schedule").
Routine GameManager::spawnWaves() { co_return; }
Routine GameManager::spawnShuttle(float) { co_return; }

}  // namespace astral
