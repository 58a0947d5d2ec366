#include "game/game_manager.h"

namespace astral {

// Game over, name entry, highscore screens and extra life: to be built (issue "Online highscores").
void GameManager::DoGameover() {}
void GameManager::showHighscoreFromMainmenu() {}
void GameManager::showHighscoreFromGameover() {}
void GameManager::showSubmitHighscore() {}
void GameManager::showGameover() {}
void GameManager::SubmitHighscore() {}
void GameManager::PromptForExtraLife() {}
void GameManager::ShowAds() {}
Routine GameManager::gameover() { co_return; }
Routine GameManager::DoSubmitScore() { co_return; }
void GameManager::onRewarded() {}

}  // namespace astral
