#include "game/game_manager.h"

#include "game/wave.h"

#include "ads/ad_displayer.h"
#include "combat/powerup.h"
#include "engine/core/world.h"
#include "online/heroku_database.h"
#include "presentation/audio_manager.h"
#include "presentation/background_scroller.h"
#include "presentation/camera_shaker.h"
#include "presentation/ui_score_resizer.h"

namespace astral {

ASTRAL_DEFINE_RECORD(Stage, ASTRAL_FIELD(waves));

ASTRAL_DEFINE_COMPONENT(GameManager, ASTRAL_FIELD(player), ASTRAL_FIELD(stageInterval), ASTRAL_FIELD(galaxies),
                        ASTRAL_FIELD(objShuttle), ASTRAL_FIELD(probShuttleSpawnPerWave), ASTRAL_FIELD(posZShuttle),
                        ASTRAL_FIELD(posXShuttle), ASTRAL_FIELD(expCrystals), ASTRAL_FIELD(healCrystals),
                        ASTRAL_FIELD(objSupplies), ASTRAL_FIELD(guiTextScore), ASTRAL_FIELD(BgScroller),
                        ASTRAL_FIELD(UiMenu), ASTRAL_FIELD(UiHowToPlay), ASTRAL_FIELD(UiOption), ASTRAL_FIELD(UiHud),
                        ASTRAL_FIELD(UiGameover), ASTRAL_FIELD(UiHighscoreFromMenu),
                        ASTRAL_FIELD(UiHighscoreFromGameover), ASTRAL_FIELD(UiSubmitHighscore),
                        ASTRAL_FIELD(UiInputName), ASTRAL_FIELD(UiTextDisplay), ASTRAL_FIELD(UiBossStatus),
                        ASTRAL_FIELD(UiPause), ASTRAL_FIELD(UiTutorialButton), ASTRAL_FIELD(UiVirtualController),
                        ASTRAL_FIELD(UiMenuQuitButton), ASTRAL_FIELD(UiPauseResumeButton),
                        ASTRAL_FIELD(UiPauseQuitButton), ASTRAL_FIELD(UiGameoverQuitButton),
                        ASTRAL_FIELD(UiExtraLife), ASTRAL_FIELD(UiScoreResizer), ASTRAL_FIELD(Camera),
                        ASTRAL_FIELD(Database), ASTRAL_FIELD(AudioManager), ASTRAL_FIELD(AdDisplayer),
                        ASTRAL_METHOD(restart), ASTRAL_METHOD(showMainMenu), ASTRAL_METHOD(showHowToPlay),
                        ASTRAL_METHOD(showOptions), ASTRAL_METHOD(TogglePause), ASTRAL_METHOD(PlaySfxButtonClick),
                        ASTRAL_METHOD(QuitGame), ASTRAL_METHOD(showHighscoreFromMainmenu),
                        ASTRAL_METHOD(showHighscoreFromGameover), ASTRAL_METHOD(showSubmitHighscore),
                        ASTRAL_METHOD(showGameover), ASTRAL_METHOD(SubmitHighscore),
                        ASTRAL_METHOD(PromptForExtraLife), ASTRAL_METHOD(ShowAds));

GameManager::~GameManager() {
    if (_instance == this) _instance = nullptr;
}

// Screens, score and pause: to be built (issue "Game spine").
void GameManager::start() {}
void GameManager::update() {}
void GameManager::addScore(int) {}
void GameManager::restart() {}
void GameManager::showMainMenu() {}
void GameManager::showHowToPlay() {}
void GameManager::showOptions() {}
void GameManager::TogglePause() {}
void GameManager::PlaySfxButtonClick() {}
void GameManager::QuitGame() {}
void GameManager::updateScoreUI(int) {}
void GameManager::clearLeftovers() {}

}  // namespace astral
