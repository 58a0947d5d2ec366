// The end of a game: the report to the highscore service, the name entry, the highscore screens, the
// game-over panel and the extra-life offer's operations. The service requests run on this component, so that
// they outlive the panels that started them; their answers reach the waiting routines through shared cells,
// which stay valid whichever routine ends first.

#include <memory>
#include <regex>
#include <string>

#include "ads/ad_displayer.h"
#include "engine/core/world.h"
#include "game/game_manager.h"
#include "online/heroku_database.h"
#include "online/highscore.h"
#include "player/bolt_weapon.h"
#include "player/laser_weapon.h"
#include "player/player_controller.h"
#include "presentation/audio_manager.h"
#include "player/sphere_weapon.h"

namespace astral {
namespace {

/// Health the rewarded video gives back; applyHealing caps it at the ship's maximum.
constexpr int EXTRA_LIFE_HEALING = 110;

template <class W>
int levelOf(const Ref<W>& weapon) {
    const W* w = weapon.get();
    return w ? w->level : 0;
}

PlayerController* controllerOf(const Ref<GameObject>& ship) {
    const GameObject* object = ship.get();
    return object ? object->get_component<PlayerController>() : nullptr;
}

}  // namespace

std::string GameManager::cleanName(const std::string& typed) {
    static const std::regex whiteSpaceRun("\\s+");
    static const std::regex leadingWhiteSpace("^\\s+");
    static const std::regex hyphen("-");
    std::string name = std::regex_replace(typed, whiteSpaceRun, " ");
    name = std::regex_replace(name, leadingWhiteSpace, "");
    return std::regex_replace(name, hyphen, "");
}

// ---- game over --------------------------------------------------------------------------------------------

void GameManager::DoGameover() {
    start_routine(gameover());
}

Routine GameManager::gameover() {
    EnabledPause = false;
    IsGameover = true;
    set_shown(UiExtraLife, false);
    world().set_time_scale(1);
    if (::astral::AudioManager* audio = AudioManager.get()) {
        if (audio->Clip_Gameover) audio->PlaySfx(audio->Clip_Gameover, false);
        audio->CrossFadeBgm(audio->Clip_Bgm);
    }

    PlayerData data{.Score = _score, .Stage = _stage};
    if (const PlayerController* controller = controllerOf(_player)) {
        data.BoltLevel = levelOf(controller->weapons.Bolt);
        data.SphereLevel = levelOf(controller->weapons.Sphere);
        data.LaserLevel = levelOf(controller->weapons.Laser);
    }
    if (GameObject* ship = _player.get()) world().destroy(*ship);

    auto id = std::make_shared<int>(HerokuDatabase::BUSY_STATE);
    if (HerokuDatabase* database = Database.get()) {
        start_routine(database->SubmitPlayerData(data, [id](int answer) { *id = answer; }));
    } else {
        world().log().error("Can't find the HerokuDatabase.");
        *id = HerokuDatabase::ERROR_STATE;
    }
    while (*id == HerokuDatabase::BUSY_STATE) co_await next_frame();

    if (*id < 0) {
        showGameover();
    } else {
        showSubmitHighscore();
    }
}

void GameManager::showGameover() {
    if (::astral::AdDisplayer* ads = AdDisplayer.get()) ads->ShowAd();
    set_shown(UiGameover, true);
    set_shown(UiHighscoreFromGameover, false);
    if (Text* message = UiTextDisplay.get()) message->object().set_active(false);
    _enabledEnterRestart = true;
}

// ---- name entry -------------------------------------------------------------------------------------------

void GameManager::showSubmitHighscore() {
    set_shown(UiSubmitHighscore, true);
    if (InputField* name = UiInputName.get()) name->activate();
}

void GameManager::SubmitHighscore() {
    set_shown(UiSubmitHighscore, false);
    start_routine(DoSubmitScore());
}

Routine GameManager::DoSubmitScore() {
    const InputField* field = UiInputName.get();
    std::string name = cleanName(field ? field->text : std::string());
    auto isFinished = std::make_shared<bool>(false);
    HerokuDatabase* database = Database.get();
    if (!name.empty() && database) {
        start_routine(
            database->SubmitHighscoreName(std::move(name), [isFinished](bool done) { *isFinished = done; }));
    } else {
        *isFinished = true;
    }
    while (!*isFinished) co_await next_frame();
    showHighscoreFromGameover();
}

// ---- highscore screens ------------------------------------------------------------------------------------

void GameManager::showHighscoreFromMainmenu() {
    showHighscore(UiMenu, UiHighscoreFromMenu);
}

void GameManager::showHighscoreFromGameover() {
    showHighscore(UiGameover, UiHighscoreFromGameover);
}

void GameManager::showHighscore(const Ref<GameObject>& from, const Ref<GameObject>& screen) {
    _enabledEnterRestart = false;
    set_shown(from, false);
    set_shown(screen, true);
    auto scoreData = std::make_shared<std::vector<NameScoreData>>();
    if (HerokuDatabase* database = Database.get()) start_routine(database->GetHighscoreData(scoreData));
    const GameObject* panel = screen.get();
    Highscore* table = panel ? panel->get_component<Highscore>() : nullptr;
    if (table && table->is_active_and_enabled()) table->start_routine(table->UpdateScores(scoreData));
}

// ---- extra life -------------------------------------------------------------------------------------------

void GameManager::PromptForExtraLife() {
    world().set_time_scale(0);
    set_shown(UiExtraLife, true);
}

void GameManager::ShowAds() {
    set_shown(UiExtraLife, false);
    if (::astral::AdDisplayer* ads = AdDisplayer.get()) {
        ads->UserOptToWatchAd([self = Ref<GameManager>(this)] {
            if (GameManager* manager = self.get()) manager->onRewarded();
        });
    }
}

void GameManager::onRewarded() {
    if (IsGameover) return;
    if (PlayerController* controller = controllerOf(_player)) controller->applyHealing(EXTRA_LIFE_HEALING);
}

}  // namespace astral
