/*
 * Holds the one definition of the RecordingWeapon component, outside the shared header.
 */
#include "bosses/boss_fixture.h"

namespace astral::testing {

ASTRAL_DEFINE_COMPONENT(RecordingWeapon);

}  // namespace astral::testing
