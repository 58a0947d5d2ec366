#include "game/game_manager.h"

namespace astral {

// Loot drops: to be built (issue "Shots, loot and powerups").
void GameManager::dropExperience(Vec3, float, int) {}
void GameManager::dropHealing(Vec3, float) {}
void GameManager::dropRandomSupply(Vec3, float) {}
int GameManager::getIndexOfNonUniformRandom(const std::vector<int>&) { return -1; }

}  // namespace astral
