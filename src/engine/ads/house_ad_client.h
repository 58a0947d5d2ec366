#pragma once
// The house-ad network: serves the game's own advertisements, drawn in the game's interface. A load ends
// after a random delay of real time and gets an ad with the fill rate; a shown ad is a full-screen panel
// (house_ad_panel.h) that the game lays out.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ads/ad_client.h"
#include "engine/ads/house_ad_panel.h"
#include "engine/core/random.h"

namespace astral {

class Settings;
class Log;

struct HouseAdSettings {
    float min_load_delay = 0.5f;  ///< real seconds
    float max_load_delay = 1.5f;
    float fill_rate = 1;     ///< share of loads that get an ad, 0 to 1
    float close_delay = 2;   ///< real seconds before an interstitial can be closed
    float reward_delay = 5;  ///< real seconds a rewarded video runs
    uint64_t seed = 1;       ///< the network's own random numbers, apart from the game's
};

inline constexpr std::string_view AD_MIN_LOAD_DELAY_SETTING = "ads.load_delay_min";
inline constexpr std::string_view AD_MAX_LOAD_DELAY_SETTING = "ads.load_delay_max";
inline constexpr std::string_view AD_FILL_RATE_SETTING = "ads.fill_rate";

/// The load delays and the fill rate from the settings; missing values keep the defaults, malformed ones too
/// (with an error line). The fill rate is kept in [0, 1] and the delays at 0 or more, the maximum not below
/// the minimum.
HouseAdSettings house_ad_settings(const Settings& settings, Log& log);

/// Builds the panel of a house ad of `format` in `world`, with the given delays; the client sets its callbacks.
using HouseAdLayout =
    std::function<HouseAdPanel&(World& world, HouseAdFormat format, float close_delay, float reward_delay)>;

class HouseAdClient final : public AdClient {
public:
    /// Panels are built in `world`, which must outlive the client (the world owns it once installed).
    HouseAdClient(World& world, HouseAdLayout layout, HouseAdSettings settings = {});

private:
    void begin_load(FullScreenAd& ad) override;
    void begin_show(FullScreenAd& ad) override;
    void advance() override;

    struct LoadUnderWay {
        std::weak_ptr<FullScreenAd> ad;
        double due;  ///< world real time
    };

    World& world_;
    HouseAdLayout layout_;
    HouseAdSettings settings_;
    Random random_;
    std::vector<LoadUnderWay> loads_;
};

}  // namespace astral
