/*
 * Adds the advertising component to the type registry passed in.
 */
#include "engine/core/type_info.h"
#include "ads/ad_displayer.h"

namespace astral {

void register_ads_types(TypeRegistry& registry) {
    registry.add<AdDisplayer>();
}

}  // namespace astral
