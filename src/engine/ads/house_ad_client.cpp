/*
 * Serves loads from a list of due times and shows ads as panels built by the layout function.
 * begin_load() draws a delay and notes when the load is due; advance() ends the due loads at a
 * later poll and settles whether each is filled. begin_show() ties the panel's callbacks to the
 * ad, which turns them into queued events.
 */
#include "engine/ads/house_ad_client.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace astral {

HouseAdSettings house_ad_settings(const Settings& settings, Log& log) {
    HouseAdSettings out;
    out.min_load_delay = std::max(0.0f, settings.number(AD_MIN_LOAD_DELAY_SETTING, out.min_load_delay, log));
    // The maximum is raised to the minimum when needed: a minimum set to 3 with the default
    // maximum of 1.5 gives 3 for both, so the range drawn from is never reversed.
    out.max_load_delay =
        std::max(out.min_load_delay, settings.number(AD_MAX_LOAD_DELAY_SETTING, out.max_load_delay, log));
    out.fill_rate = std::clamp(settings.number(AD_FILL_RATE_SETTING, out.fill_rate, log), 0.0f, 1.0f);
    return out;
}

HouseAdClient::HouseAdClient(World& world, HouseAdLayout layout, HouseAdSettings settings)
    : world_(world), layout_(std::move(layout)), settings_(settings), random_(settings.seed) {}

void HouseAdClient::begin_load(FullScreenAd& ad) {
    float delay = random_.range(settings_.min_load_delay, settings_.max_load_delay);
    loads_.push_back({ad.weak_from_this(), world_.real_time() + static_cast<double>(delay)});
}

void HouseAdClient::advance() {
    double now = world_.real_time();
    std::vector<LoadUnderWay> due;
    // A load leaves the list as it falls due, so it is answered only once.
    std::erase_if(loads_, [&](const LoadUnderWay& load) {
        if (load.due > now) return false;
        due.push_back(load);
        return true;
    });
    for (const LoadUnderWay& load : due) {
        std::shared_ptr<FullScreenAd> ad = load.ad.lock();
        // Skipped before the fill draw, so an ad that has gone uses up no random number there.
        if (!ad) continue;
        // Draws only when the rate leaves a choice: a full or empty network never touches the generator.
        bool filled =
            settings_.fill_rate >= 1 || (settings_.fill_rate > 0 && random_.value() < settings_.fill_rate);
        ad->finish_load(filled);
    }
}

void HouseAdClient::begin_show(FullScreenAd& ad) {
    HouseAdFormat format =
        ad.kind() == AdKind::rewarded_video ? HouseAdFormat::rewarded_video : HouseAdFormat::interstitial;
    HouseAdPanel& panel = layout_(world_, format, settings_.close_delay, settings_.reward_delay);
    // Held weakly so the panel does not keep the ad alive; if the ad goes first, the callbacks do
    // nothing.
    std::weak_ptr<FullScreenAd> shown = ad.weak_from_this();
    panel.on_reward = [shown] {
        if (auto a = shown.lock()) a->grant_reward();
    };
    panel.on_close = [shown] {
        if (auto a = shown.lock()) a->dismiss();
    };
}

}  // namespace astral
