#pragma once
// The game's single point of contact with the advertising service: an interstitial when the game-over panel
// opens, a rewarded video for the extra-life offer.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/type_info.h"

namespace astral {

class AdDisplayer : public Component {
    ASTRAL_COMPONENT(AdDisplayer, Component)
public:
    std::string AdmobID_Android;

    static AdDisplayer* Instance() { return _instance; }
    /// Shows the interstitial if one is loaded; otherwise starts loading one.
    void ShowAd();
    /// Remembers onReward; shows a rewarded video if one is loaded, otherwise starts loading one.
    void UserOptToWatchAd(std::function<void()> onReward);
    /// Banners are not supported: these exist for callers and do nothing.
    void ShowBannerAds() {}
    void HideBannerAds() {}

private:
    static inline AdDisplayer* _instance = nullptr;
};

}  // namespace astral
