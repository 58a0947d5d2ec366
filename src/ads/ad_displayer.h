#pragma once
// The game's single point of contact with the advertising service: an interstitial when the game-over panel
// opens, a rewarded video for the extra-life offer. It keeps one of each loaded in advance and reloads each
// after it has been shown. One instance survives scene loads; a later copy removes its own object.
//
// The application and ad-unit identifiers are settings (the keys below) with neutral defaults; a malformed
// one is logged as an error and ads stay off, as they do without an advertising client. With ads off, ShowAd
// shows nothing and an extra-life offer lapses.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ads/ad_client.h"
#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace astral {

class AdDisplayer : public Component {
    ASTRAL_COMPONENT(AdDisplayer, Component)
public:
    static constexpr std::string_view APPLICATION_ID_SETTING = "ads.application_id";
    static constexpr std::string_view INTERSTITIAL_UNIT_SETTING = "ads.interstitial_unit";
    static constexpr std::string_view REWARDED_UNIT_SETTING = "ads.rewarded_unit";
    static constexpr std::string_view DEFAULT_APPLICATION_ID = "ca-app-pub-0000000000000000~0000000000";
    static constexpr std::string_view DEFAULT_INTERSTITIAL_UNIT = "ca-app-pub-0000000000000000/0000000001";
    static constexpr std::string_view DEFAULT_REWARDED_UNIT = "ca-app-pub-0000000000000000/0000000002";

    /// Interstitial ad unit; the setting, when given, replaces what the scene says.
    std::string AdmobID_Android{DEFAULT_INTERSTITIAL_UNIT};

    /// The instance that survived the start-up check, or nullptr.
    static AdDisplayer* Instance() { return _instance; }
    /// Shows the interstitial if one is loaded; otherwise starts loading one.
    void ShowAd();
    /// Remembers onReward; shows a rewarded video if one is loaded, otherwise starts loading one.
    void UserOptToWatchAd(std::function<void()> onReward);
    /// Banners are not supported: these exist for callers and do nothing.
    void ShowBannerAds() {}
    void HideBannerAds() {}

    /// The advertising client's events, on the main thread between frames.
    void HandleRewardBasedVideoClosed(const AdEvent& event);
    void HandleRewardBasedVideoRewarded(const AdEvent& event);
    void HandleInterstialAdClosed(const AdEvent& event);

    /// False without an advertising client or with a malformed identifier.
    bool adsEnabled() const { return _client != nullptr; }

protected:
    void awake() override;
    void start() override;
    void on_destroy() override;

private:
    bool isDuplicate() const;
    /// The client when every identifier is well formed, otherwise nullptr (with an error line).
    AdClient* checkedClient();
    void MakeNewInterstial();
    void inititializeReward();
    void RequestRewardBasedVideo();
    /// A handler that calls `method` on this component while it exists.
    AdHandler forward(void (AdDisplayer::*method)(const AdEvent&));

    static inline AdDisplayer* _instance = nullptr;
    AdClient* _client = nullptr;  ///< owned by the world, which outlives its components
    std::string _applicationId;
    std::string _rewardedUnitId;
    std::shared_ptr<Interstitial> interstitial;
    RewardedVideo* rewardBasedVideo = nullptr;
    std::function<void()> onReward;
};

}  // namespace astral
