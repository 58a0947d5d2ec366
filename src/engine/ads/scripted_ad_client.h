#pragma once
// An advertising network under a test's control: it counts the loads and shows the game asks for, and the
// test decides when loads end and when a shown ad earns its reward or is dismissed. The events still reach
// the game at step 1 of the next frame, as from any network.

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_client.h"

namespace astral {

class ScriptedAdClient final : public AdClient {
public:
    /// Loads started for ads of `kind` (a load asked for while one is under way or an ad is ready is not
    /// one).
    int loads(AdKind kind) const { return loads_[index(kind)]; }
    /// Ads of `kind` shown.
    int shows(AdKind kind) const { return shows_[index(kind)]; }
    /// The ad unit of the latest load of `kind`, empty before the first.
    const std::string& last_ad_unit(AdKind kind) const { return last_ad_unit_[index(kind)]; }

    /// Ends every load of `kind` under way, with an ad (`filled`) or without.
    void finish_loads(AdKind kind, bool filled = true);
    /// The shown video earns its reward.
    void reward_video();
    /// The shown ad of `kind` is dismissed.
    void dismiss(AdKind kind);

private:
    void begin_load(FullScreenAd& ad) override;
    void begin_show(FullScreenAd& ad) override;
    template <class Fn>
    void for_each(AdKind kind, FullScreenAd::State state, Fn&& fn);
    static size_t index(AdKind kind) { return static_cast<size_t>(kind); }

    int loads_[2] = {0, 0};
    int shows_[2] = {0, 0};
    std::string last_ad_unit_[2];
    std::vector<std::weak_ptr<FullScreenAd>> seen_;
};

}  // namespace astral
