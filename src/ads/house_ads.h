#pragma once
// What the house-ad network advertises: the game's own features.

#include "engine/ads/house_ad_panel.h"

namespace astral {

/// The texts of the game's house advertisements, for the front end's HouseAdClient.
HouseAdContent house_ad_content();

}  // namespace astral
