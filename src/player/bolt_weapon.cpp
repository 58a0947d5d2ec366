/*
 * Fires one volley per call: it builds the list of shots for the current level, then spawns a
 * bullet for each entry. Nothing is awaited, so the whole volley appears at once. The side
 * positions are copied into the list, which is why updateSideFirePosition runs before anything
 * else.
 */
#include "player/bolt_weapon.h"

#include <vector>

#include "engine/core/text_format.h"
#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(BoltWeapon, ASTRAL_FIELD(bulletEnhanced), ASTRAL_FIELD(sideShotAngle_1),
                        ASTRAL_FIELD(sideShotAngle_2));

namespace {
struct Shot {
    Vec3 position;
    Quat rotation;
};
}  // namespace

Routine BoltWeapon::doFire(float) {
    updateSideFirePosition();
    const Vec3 center = transform().position();
    const Quat straight = transform().rotation();
    // Angled shots take an absolute heading about the world's up axis; positive turns from +Z toward +X.
    const Quat right1 = Quat::euler(0, static_cast<float>(sideShotAngle_1), 0);
    // The minus sign mirrors the right-hand heading: an angle of 15 gives headings of 15 and -15
    // degrees.
    const Quat left1 = Quat::euler(0, -static_cast<float>(sideShotAngle_1), 0);
    const Quat right2 = Quat::euler(0, static_cast<float>(sideShotAngle_2), 0);
    const Quat left2 = Quat::euler(0, -static_cast<float>(sideShotAngle_2), 0);

    std::vector<Shot> shots;
    switch (level) {
        case 1: shots = {{center, straight}}; break;
        // Level 2 uses the second side angle; the first one comes in at level 4.
        case 2: shots = {{center, straight}, {_posRightFire, right2}, {_posLeftFire, left2}}; break;
        case 3:
            shots = {{_posRightFire, straight}, {_posLeftFire, straight}, {_posRightFire, right2},
                     {_posLeftFire, left2}};
            break;
        case 4:
            shots = {{_posRightFire, straight}, {_posLeftFire, straight}, {_posRightFire, right1},
                     {_posLeftFire, left1},     {_posRightFire, right2}, {_posLeftFire, left2}};
            break;
        case 5:
            // Level 5 is the six shots of level 4 plus the centre one.
            shots = {{center, straight},    {_posRightFire, straight}, {_posLeftFire, straight},
                     {_posRightFire, right1}, {_posLeftFire, left1},   {_posRightFire, right2},
                     {_posLeftFire, left2}};
            break;
        default:
            world().log().warning("Invalid weapon level: " + format_int(level));
            // Leaving here means that an unknown level spawns nothing.
            co_return;
    }
    // The template depends on the level alone, so one volley never mixes both kinds of bullet.
    const Ref<GameObject>& shotTemplate = level == 5 ? bulletEnhanced : bullet;
    for (const Shot& shot : shots) spawn(shotTemplate, shot.position, shot.rotation);
}

}  // namespace astral
