/*
 * Describes to the type system the fields shared by all waves.
 */
#include "game/wave.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Wave, ASTRAL_FIELD(isBoss), ASTRAL_FIELD(duration));

}  // namespace astral
