#include "player/sphere_weapon.h"

#include "engine/core/text_format.h"
#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(SphereWeapon, ASTRAL_FIELD(cooldownReducted), ASTRAL_FIELD(sphereArea),
                        ASTRAL_FIELD(sphereAreaEnhanced), ASTRAL_FIELD(sphereAreaUltimate));

Routine SphereWeapon::doFire(float) {
    const Quat flat = Quat::euler(0, transform().euler_angles().y, 0);
    const Ref<GameObject>* shotTemplate = nullptr;
    switch (level) {
        case 1:
        case 2: shotTemplate = &bullet; break;
        case 3: shotTemplate = &sphereArea; break;
        case 4: shotTemplate = &sphereAreaEnhanced; break;
        case 5: shotTemplate = &sphereAreaUltimate; break;
        default:
            world().log().warning("Invalid weapon level: " + format_int(level));
            co_return;
    }
    // The shorter cooldown counts from the next shot on: fire() has already set NextFire with the old one.
    if (level >= 2) fireCooldown = cooldownReducted;
    spawn(*shotTemplate, transform().position(), flat);
}

}  // namespace astral
