#pragma once
// The game's house advertisements: what they advertise (the game's own features) and how their panel is laid
// out on the screen.

#include <string>
#include <vector>

#include "engine/ads/house_ad_client.h"
#include "engine/ads/house_ad_panel.h"

namespace astral {

/// What a house ad says: the advertised product's name, a line under it and its features.
struct HouseAdContent {
    std::string title;
    std::string tagline;
    std::vector<std::string> features;
};

/// The texts of the game's house advertisements, for the front end's HouseAdClient.
HouseAdContent house_ad_content();

/// Builds a house ad of `format` over the screen; the caller sets the panel's callbacks.
HouseAdPanel& build_house_ad(World& world, HouseAdFormat format, const HouseAdContent& content,
                             float close_delay, float reward_delay);

/// The layout for a HouseAdClient: every ad it shows says `content`.
HouseAdLayout house_ad_layout(HouseAdContent content);

}  // namespace astral
