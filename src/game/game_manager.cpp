/*
 * Switches between the menu, play and pause screens, keeps the score and sets up each new game.
 * start() opens the menu, and update() turns keys into the same calls that the interface can make.
 * restart() clears the last game's objects, resets the counters, copies the ship and starts the
 * wave routine. EnabledPause and _enabledEnterRestart decide which keys count at the moment.
 * Pausing has no flag of its own: a world time scale of 0 is the paused state.
 */
#include "game/game_manager.h"

#include <string>

#include "game/wave.h"

#include "ads/ad_displayer.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "online/heroku_database.h"
#include "player/powerup.h"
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
                        ASTRAL_FIELD(UiExtraLife), ASTRAL_FIELD(UiQuitConfirm), ASTRAL_FIELD(UiSendingNotice),
                        ASTRAL_FIELD(UiScoreResizer), ASTRAL_FIELD(Camera),
                        ASTRAL_FIELD(Database), ASTRAL_FIELD(AudioManager), ASTRAL_FIELD(AdDisplayer),
                        ASTRAL_METHOD(restart), ASTRAL_METHOD(showMainMenu), ASTRAL_METHOD(showHowToPlay),
                        ASTRAL_METHOD(showOptions), ASTRAL_METHOD(TogglePause), ASTRAL_METHOD(PlaySfxButtonClick),
                        ASTRAL_METHOD(QuitGame), ASTRAL_METHOD(AskQuitGame), ASTRAL_METHOD(CancelQuitGame),
                        ASTRAL_METHOD(showHighscoreFromMainmenu),
                        ASTRAL_METHOD(showHighscoreFromGameover), ASTRAL_METHOD(showSubmitHighscore),
                        ASTRAL_METHOD(showGameover), ASTRAL_METHOD(SubmitHighscore),
                        ASTRAL_METHOD(PromptForExtraLife), ASTRAL_METHOD(ShowAds));

// If a later manager has already taken over _instance, destroying this one must leave that pointer
// alone.
GameManager::~GameManager() {
    if (_instance == this) _instance = nullptr;
}

void set_shown(const Ref<GameObject>& panel, bool shown) {
    if (GameObject* object = panel.get()) object->set_active(shown);
}

// The whole hierarchy counts: a panel that is active itself but sits under a hidden parent is not
// shown.
bool isShown(const Ref<GameObject>& panel) {
    const GameObject* object = panel.get();
    return object && object->active_in_hierarchy();
}

GameManager* find_game_manager(World& world) { return dynamic_cast<GameManager*>(find_game_services(world)); }

GameManager* require_game_manager(World& world) {
    return dynamic_cast<GameManager*>(require_game_services(world));
}

namespace {

constexpr const char* LEFTOVER_TAGS[] = {"Wave", "Enemy", "Powerup", "Asteroid", "Bullet"};

}  // namespace

void GameManager::start() {
    _instance = this;
    _isMobile = true;
    set_shown(UiTutorialButton, false);
    set_shown(UiVirtualController, true);
    set_shown(UiMenuQuitButton, true);
    set_shown(UiPauseResumeButton, true);
    set_shown(UiPauseQuitButton, true);
    set_shown(UiGameoverQuitButton, true);
    showMainMenu();
    // Inside this class the plain name AudioManager means the member, so the type needs its full
    // qualification.
    if (::astral::AudioManager* audio = AudioManager.get()) audio->PlayBgm(audio->Clip_Bgm);
}

void GameManager::update() {
    const Input& input = world().input();
    if (input.focus_lost()) pauseWhenAway();
    if (_enabledEnterRestart && input.button_down("Submit")) {
        PlaySfxButtonClick();
        restart();
    }
    const bool cancel = input.button_down("Cancel");
    // goBack() runs only when Cancel went down, and comes first so that one press cannot both
    // leave a screen and toggle the pause.
    if (cancel && goBack()) {
        PlaySfxButtonClick();
    } else if (EnabledPause && (input.button_down("Pause") || cancel)) {
        // With the quit question open, the key closes just the question and the game stays paused.
        if (isShown(UiQuitConfirm))
            CancelQuitGame();
        else
            TogglePause();
    }
    InputField* name = UiInputName.get();
    if (name && name->is_active_and_enabled() && input.button_down("Submit")) {
        name->take_typing();  // the name's last key may come in the frame of Enter
        // Enter on an empty name does nothing, and the field stays open for typing.
        if (!name->text.empty()) {
            SubmitHighscore();
            PlaySfxButtonClick();
        }
    }
}

void GameManager::addScore(int num) {
    if (IsGameover) return;
    // Single precision on purpose: 2.3999999f x 10 gives 23, not 24.
    const float gained = _difficultyFactor * static_cast<float>(num);
    // The fraction is dropped at each award, not from the total: at factor 1.5, two awards of 5
    // add 7 + 7 = 14, not 15.
    _score += static_cast<int>(gained);
    updateScoreUI(_score);
    if (::astral::UiScoreResizer* pulse = UiScoreResizer.get()) pulse->ChangeScale();
}

void GameManager::restart() {
    // A living ship means a game is under way, so a repeated click or Enter cannot start a second
    // one over it.
    if (_player.alive()) return;
    EnabledPause = true;
    _enabledEnterRestart = false;
    // This must come before the new wave routine starts, or it could sweep away the new game's
    // first wave as well.
    clearLeftovers();
    // Every menu screen goes, not only the menu itself: a game started from the options (Enter) must not run
    // behind them, where their Back would bring the menu over the game.
    set_shown(UiMenu, false);
    set_shown(UiHowToPlay, false);
    set_shown(UiOption, false);
    set_shown(UiHighscoreFromMenu, false);
    set_shown(UiHud, true);
    set_shown(UiGameover, false);
    set_shown(UiBossStatus, false);
    // The old schedule has to end here, or two of them would release waves side by side.
    stop_routine(RoutineWaveSpawn);
    RoutineWaveSpawn = {};
    // addScore() ignores points while this is set.
    IsGameover = false;
    _score = 0;
    _difficultyFactor = 1.0f;
    _stage = 1;
    updateScoreUI(0);
    // `player` is the template and stays untouched; `_player` is the copy that this game plays
    // with.
    if (const GameObject* ship = player.get()) {
        _player = world().instantiate(*ship);
    } else {
        world().log().error("Can't find the template of the player's ship.");
    }
    RoutineWaveSpawn = start_routine(spawnWaves());
}

void GameManager::clearLeftovers() {
    for (const char* tag : LEFTOVER_TAGS) {
        for (GameObject* leftover : world().find_all_with_tag(tag)) world().destroy(*leftover);
    }
}

void GameManager::showMainMenu() {
    set_shown(UiMenu, true);
    set_shown(UiHowToPlay, false);
    set_shown(UiHud, false);
    set_shown(UiGameover, false);
    set_shown(UiHighscoreFromMenu, false);
    set_shown(UiOption, false);
    _enabledEnterRestart = true;
}

void GameManager::showHowToPlay() {
    set_shown(UiHowToPlay, true);
    set_shown(UiMenu, false);
    // Enter does not start a game from this screen; showMainMenu() allows it again.
    _enabledEnterRestart = false;
}

// _enabledEnterRestart is left as it was, so Enter still starts a game from the options when they
// were opened from the menu.
void GameManager::showOptions() {
    set_shown(UiOption, true);
    set_shown(UiMenu, false);
}

void GameManager::TogglePause() {
    // Any scale above 0 counts as running, slow motion included, and resuming sets full speed
    // whatever the scale was before.
    const bool pausing = world().time_scale() > 0;
    world().set_time_scale(pausing ? 0.0f : 1.0f);
    // Hidden in both directions, so that the pause panel never reopens with an old question over
    // it.
    set_shown(UiQuitConfirm, false);
    if (pausing) bringToFront(UiPause);
    set_shown(UiPause, pausing);
}

void GameManager::bringToFront(const Ref<GameObject>& panel) {
    if (GameObject* object = panel.get()) object->transform().set_as_last_sibling();
}

void GameManager::pauseWhenAway() {
    // The time scale check matters because toggling a game that is already paused would resume it.
    if (EnabledPause && world().time_scale() > 0) TogglePause();
}

bool GameManager::goBack() {
    if (isShown(UiHowToPlay) || isShown(UiOption) || isShown(UiHighscoreFromMenu)) {
        showMainMenu();
        return true;
    }
    // These highscores were opened after a game, so the way back leads to the game-over screen and
    // not to the menu.
    if (isShown(UiHighscoreFromGameover)) {
        showGameover();
        return true;
    }
    return false;
}

void GameManager::AskQuitGame() {
    // The question panel is optional; without one the request quits at once.
    if (!UiQuitConfirm) {
        QuitGame();
        return;
    }
    bringToFront(UiQuitConfirm);
    set_shown(UiQuitConfirm, true);
}

void GameManager::CancelQuitGame() {
    set_shown(UiQuitConfirm, false);
}

// The wait is in game time, so it stretches with the slowdown: speed 0.25 for 0.5 seconds lasts
// about 2 real seconds. `speed` must be above 0, since at 0 game time would stand still and the
// wait could not run out.
Routine GameManager::SlowMotion(float speed, float duration) {
    world().set_time_scale(speed);
    co_await wait_seconds(duration);
    world().set_time_scale(1.0f);
}

void GameManager::PlaySfxButtonClick() {
    if (::astral::AudioManager* audio = AudioManager.get()) audio->PlaySfx(audio->Clip_ButtonClick, false);
}

void GameManager::QuitGame() {
    world().quit();
}

void GameManager::updateScoreUI(int newScore) {
    if (Text* label = guiTextScore.get()) label->text = std::to_string(newScore);
}

}  // namespace astral
