/*
 * Connects the game to the advertising client and keeps an interstitial and a rewarded video in
 * stock. awake settles which instance stays and checks the settings; its result, _client, is null
 * when ads are off, and start, ShowAd and UserOptToWatchAd test it before touching an ad. The
 * client's events come back through handlers made by forward, and a closed event starts the next
 * load.
 */
#include "ads/ad_displayer.h"

#include "engine/ads/ad_identifier.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(AdDisplayer, ASTRAL_FIELD(AdmobID_Android));

void AdDisplayer::awake() {
    // This test comes before _instance is assigned, so a surplus copy cannot displace the one in
    // place.
    if (isDuplicate()) {
        world().destroy(object());
        return;
    }
    _instance = this;
    _client = checkedClient();
    if (_client) {
        MakeNewInterstial();
        if (!rewardBasedVideo) inititializeReward();
    }
    world().keep_across_loads(object());
}

void AdDisplayer::start() {
    if (!_client || _instance != this) return;
    _client->initialize(_applicationId);
    RequestRewardBasedVideo();
}

void AdDisplayer::on_destroy() {
    // A surplus copy is destroyed too, and must not clear the pointer to the instance that stays.
    if (_instance == this) _instance = nullptr;
}

bool AdDisplayer::isDuplicate() const {
    int alive = 0;
    for (const AdDisplayer* displayer : world().find_components<AdDisplayer>()) {
        // Objects already marked for destruction do not count: a displayer on its way out plus
        // this one gives 1, and this one stays.
        if (!displayer->object().marked_for_destroy()) ++alive;
    }
    return alive > 1;
}

AdClient* AdDisplayer::checkedClient() {
    const Settings& settings = world().settings();
    _applicationId = settings.get(APPLICATION_ID_SETTING, DEFAULT_APPLICATION_ID);
    _rewardedUnitId = settings.get(REWARDED_UNIT_SETTING, DEFAULT_REWARDED_UNIT);
    AdmobID_Android = settings.get(INTERSTITIAL_UNIT_SETTING, AdmobID_Android);
    struct Identifier {
        std::string_view setting;
        const std::string& value;
        AdIdentifierKind kind;
    };
    const Identifier identifiers[] = {
        {APPLICATION_ID_SETTING, _applicationId, AdIdentifierKind::application},
        {INTERSTITIAL_UNIT_SETTING, AdmobID_Android, AdIdentifierKind::ad_unit},
        {REWARDED_UNIT_SETTING, _rewardedUnitId, AdIdentifierKind::ad_unit},
    };
    bool valid = true;
    // The loop goes on after a malformed identifier, so one run logs all the bad settings.
    for (const Identifier& id : identifiers) {
        if (is_valid_ad_identifier(id.value, id.kind)) continue;
        world().log().error("The advertising identifier " + std::string(id.setting) + " '" + id.value +
                            "' is malformed: it must be " + ad_identifier_format(id.kind) + ". Ads are off.");
        valid = false;
    }
    if (!valid) return nullptr;
    if (!world().ads()) world().log().info("There is no advertising client: ads are off.");
    return world().ads();
}

AdHandler AdDisplayer::forward(void (AdDisplayer::*method)(const AdEvent&)) {
    // The rewarded video belongs to the client and may outlive this component, so the handler
    // holds a Ref and does nothing once that yields null.
    return [self = Ref<AdDisplayer>(this), method](const AdEvent& event) {
        if (AdDisplayer* displayer = self.get()) (displayer->*method)(event);
    };
}

void AdDisplayer::MakeNewInterstial() {
    interstitial = _client->create_interstitial(AdmobID_Android);
    interstitial->add_closed_handler(forward(&AdDisplayer::HandleInterstialAdClosed));
    interstitial->load();
}

void AdDisplayer::HandleInterstialAdClosed(const AdEvent&) {
    if (interstitial) interstitial->load();
}

void AdDisplayer::ShowAd() {
    if (!_client) return;
    if (!interstitial) {
        MakeNewInterstial();
    } else if (interstitial->is_loaded()) {
        interstitial->show();
    } else {
        interstitial->load();
    }
}

void AdDisplayer::inititializeReward() {
    // Both callers run this only while rewardBasedVideo is null; a second run would register the
    // handlers twice.
    rewardBasedVideo = &_client->rewarded_video();
    rewardBasedVideo->add_closed_handler(forward(&AdDisplayer::HandleRewardBasedVideoClosed));
    rewardBasedVideo->add_rewarded_handler(forward(&AdDisplayer::HandleRewardBasedVideoRewarded));
    RequestRewardBasedVideo();
}

void AdDisplayer::RequestRewardBasedVideo() {
    rewardBasedVideo->load(_rewardedUnitId);
}

void AdDisplayer::HandleRewardBasedVideoClosed(const AdEvent&) {
    RequestRewardBasedVideo();
}

void AdDisplayer::HandleRewardBasedVideoRewarded(const AdEvent&) {
    // Calling an empty std::function throws, hence the test. The action stays stored until the
    // next offer replaces it.
    if (onReward) onReward();
}

void AdDisplayer::UserOptToWatchAd(std::function<void()> rewardAction) {
    // Stored before the video is shown, so the reward handler finds the action of this offer.
    onReward = std::move(rewardAction);
    if (!_client) return;
    if (!rewardBasedVideo) {
        inititializeReward();
    } else if (rewardBasedVideo->is_loaded()) {
        rewardBasedVideo->show();
    } else {
        RequestRewardBasedVideo();
    }
}

}  // namespace astral
