/*
 * Polls the ship's state once a frame to show or hide a button, and gets play moving again after a
 * prompt that stopped game time. WatchVideo() looks at the ad's state right after asking for it
 * and takes one of two paths, and both, like Decline(), end in resume(). The video path writes
 * _videoShownFor and _waitingForVideo, which offerStands() reads.
 */
#include "game/extra_life_offer.h"

#include "combat/scene_services.h"
#include "engine/ads/ad_client.h"
#include "engine/core/world.h"
#include "game/game_manager.h"
#include "player/player_controller.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(ExtraLifeOffer, ASTRAL_FIELD(offerButton), ASTRAL_FIELD(noVideoNotice),
                        ASTRAL_FIELD(noticeSeconds), ASTRAL_FIELD(lowHealthRate), ASTRAL_METHOD(WatchVideo),
                        ASTRAL_METHOD(Decline));

void ExtraLifeOffer::start() {
    _manager = require_game_manager(world());
    set_shown(offerButton, false);
    set_shown(noVideoNotice, false);
}

void ExtraLifeOffer::update() {
    GameManager* manager = _manager.get();
    if (!manager) return;
    // The prompt is open only while game time stands still: resuming by "Pause" closes it as a decline would.
    if (world().time_scale() > 0) set_shown(manager->UiExtraLife, false);
    set_shown(offerButton, offerStands(*manager));
}

bool ExtraLifeOffer::offerStands(const GameManager& manager) const {
    const GameObject* ship = manager.currentPlayer();
    const PlayerController* controller = ship ? ship->get_component<PlayerController>() : nullptr;
    if (!controller || manager.isGameover() || _waitingForVideo || world().time_scale() <= 0) return false;
    // restart() makes a new ship, so the next game has its offer again.
    if (_videoShownFor.get() == ship) return false;
    const int health = controller->health();
    // With a maximum of 100 and a rate of 0.25, health 24 shows the button and 25 does not.
    return health > 0 &&
           static_cast<float>(health) < lowHealthRate * static_cast<float>(controller->maxHealth);
}

bool ExtraLifeOffer::videoShowing() const {
    AdClient* ads = world().ads();
    return ads && ads->rewarded_video().state() == FullScreenAd::State::showing;
}

void ExtraLifeOffer::WatchVideo() {
    GameManager* manager = _manager.get();
    if (!manager) return;
    manager->ShowAds();
    if (videoShowing()) {
        _videoShownFor = manager->currentPlayer();
        start_routine(resumeWhenVideoCloses());
    } else {
        resume(*manager);
        start_routine(showNotice());
    }
}

void ExtraLifeOffer::Decline() {
    GameManager* manager = _manager.get();
    if (!manager) return;
    set_shown(manager->UiExtraLife, false);
    resume(*manager);
}

void ExtraLifeOffer::resume(GameManager& manager) {
    // TogglePause() flips the state, so without this check a game already running would be paused.
    if (world().time_scale() <= 0) manager.TogglePause();
}

Routine ExtraLifeOffer::resumeWhenVideoCloses() {
    // The wait goes by frames because game time stands still behind the video.
    _waitingForVideo = true;
    while (videoShowing()) co_await next_frame();
    _waitingForVideo = false;
    if (GameManager* manager = _manager.get()) resume(*manager);
}

Routine ExtraLifeOffer::showNotice() {
    set_shown(noVideoNotice, true);
    co_await wait_seconds(noticeSeconds);
    set_shown(noVideoNotice, false);
}

}  // namespace astral
