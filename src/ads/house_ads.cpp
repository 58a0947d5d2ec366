#include "ads/house_ads.h"

namespace astral {

HouseAdContent house_ad_content() {
    return {"ASTRAL VANGUARD",
            "The galaxy needs a pilot",
            {"Three weapons, five levels each", "Bosses that change in three phases",
             "Galaxy after galaxy, ever harder", "Your name in the online highscore table"}};
}

}  // namespace astral
