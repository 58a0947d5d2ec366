// The end of a game: the report to the highscore service, the name entry, the highscore screens, the
// game-over panel and the extra-life offer's operations. The service requests run on this component, so that
// they outlive the panels that started them; their answers reach the waiting routines through shared cells,
// which stay valid whichever routine ends first.

#include <algorithm>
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
/// A reply slower than this (game seconds) gets the sending notice; a quick one shows nothing in between.
constexpr float SENDING_NOTICE_DELAY = 0.25f;
/// The kept option that offers the last name entered again.
constexpr const char* LAST_NAME_SETTING = "player.name";

/// Unicode white space in UTF-8 (beyond ASCII, which the regular expressions know): next line, no-break
/// space, ogham space mark, the spaces U+2000 to U+200A, line and paragraph separators, narrow no-break,
/// medium mathematical and ideographic space.
constexpr std::string_view UNICODE_BLANKS[] = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

/// Every Unicode blank becomes an ASCII blank, so that the cleaning treats them all as white space.
std::string asciiBlanks(const std::string& typed) {
    std::string out;
    for (size_t i = 0; i < typed.size();) {
        std::string_view rest = std::string_view(typed).substr(i);
        auto blank = std::find_if(std::begin(UNICODE_BLANKS), std::end(UNICODE_BLANKS),
                                  [&](std::string_view b) { return rest.substr(0, b.size()) == b; });
        if (blank != std::end(UNICODE_BLANKS)) {
            out += ' ';
            i += blank->size();
        } else {
            out += typed[i++];
        }
    }
    return out;
}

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
    std::string name = std::regex_replace(asciiBlanks(typed), whiteSpaceRun, " ");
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
    set_shown(UiBossStatus, false);  // a boss of the waves that go on behind the end screens stays unnamed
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
    const double sentAt = world().time();
    while (*id == HerokuDatabase::BUSY_STATE) {
        noteSlowAnswer(sentAt);
        co_await next_frame();
    }
    set_shown(UiSendingNotice, false);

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

void GameManager::noteSlowAnswer(double sentAt) {
    if (world().time() - sentAt >= SENDING_NOTICE_DELAY) set_shown(UiSendingNotice, true);
}

// ---- name entry -------------------------------------------------------------------------------------------

void GameManager::showSubmitHighscore() {
    set_shown(UiSubmitHighscore, true);
    if (InputField* name = UiInputName.get()) {
        if (name->text.empty()) name->set_text(world().stored_settings().get(LAST_NAME_SETTING));
        name->activate();
    }
}

void GameManager::SubmitHighscore() {
    if (InputField* name = UiInputName.get()) name->take_typing();  // a key of this frame belongs to the name
    set_shown(UiSubmitHighscore, false);
    start_routine(DoSubmitScore());
}

Routine GameManager::DoSubmitScore() {
    const InputField* field = UiInputName.get();
    std::string name = cleanName(field ? field->text : std::string());
    if (!name.empty()) world().stored_settings().set(LAST_NAME_SETTING, name);
    auto isFinished = std::make_shared<bool>(false);
    HerokuDatabase* database = Database.get();
    if (!name.empty() && database) {
        start_routine(
            database->SubmitHighscoreName(std::move(name), [isFinished](bool done) { *isFinished = done; }));
    } else {
        *isFinished = true;
    }
    const double sentAt = world().time();
    while (!*isFinished) {
        noteSlowAnswer(sentAt);
        co_await next_frame();
    }
    set_shown(UiSendingNotice, false);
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
    const GameObject* panel = screen.get();
    Highscore* table = panel ? panel->get_component<Highscore>() : nullptr;
    if (table) table->fetchStarted();
    auto fetched = [scoreData, shown = Ref<Highscore>(table)](bool arrived) {
        if (Highscore* screenTable = shown.get()) screenTable->fetchEnded(arrived, scoreData->size());
    };
    if (HerokuDatabase* database = Database.get())
        start_routine(database->GetHighscoreData(scoreData, fetched));
    else
        fetched(false);
    if (!table || !table->is_active_and_enabled()) return;
    table->start_routine(table->UpdateScores(scoreData));
    if (watchReplay) {
        table->onWatch = [self = Ref<GameManager>(this)](int rank, const std::string& player) {
            if (GameManager* manager = self.get()) manager->WatchReplay(rank, player);
        };
    }
}

// ---- watching a game of the table -------------------------------------------------------------------------

void GameManager::WatchReplay(int rank, std::string player) {
    start_routine(DoWatchReplay(rank, std::move(player)));
}

Routine GameManager::DoWatchReplay(int rank, std::string player) {
    HerokuDatabase* database = Database.get();
    if (!database) co_return;
    // Empty until the fetch has ended; then the recording, or nothing when it could not be had.
    auto fetched = std::make_shared<std::optional<std::optional<Replay>>>();
    start_routine(
        database->GetReplay(rank, [fetched](std::optional<Replay> replay) { *fetched = std::move(replay); }));
    while (!fetched->has_value()) co_await next_frame();
    if (fetched->value() && watchReplay) watchReplay(std::move(*fetched->value()), player);
}

// ---- extra life -------------------------------------------------------------------------------------------

void GameManager::PromptForExtraLife() {
    world().set_time_scale(0);
    bringToFront(UiExtraLife);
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
