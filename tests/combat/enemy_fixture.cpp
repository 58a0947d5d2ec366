/*
 * Gives the Hull component its definition outside the header that declares it.
 */
#include "combat/enemy_fixture.h"

namespace astral::testing {

ASTRAL_DEFINE_COMPONENT(Hull);

}  // namespace astral::testing
