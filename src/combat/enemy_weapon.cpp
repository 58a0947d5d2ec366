/*
 * Plays one firing as a routine that pauses between bullets and shots. Each bullet leaves from
 * where the weapon is at that moment, but a fan fixes its heading when its shot begins, so a ship
 * that turns during the fan does not bend it.
 */
#include "combat/enemy_weapon.h"

#include "combat/scene_services.h"
#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(EnemyWeapon, ASTRAL_FIELD(shotInterval), ASTRAL_FIELD(shotPerFire),
                        ASTRAL_FIELD(bulletInterval), ASTRAL_FIELD(bulletPerShot), ASTRAL_FIELD(shotAngleRange));

namespace {
constexpr float kFullCircle = 360;
}  // namespace

Vec3 EnemyWeapon::spawnPoint() const {
    Vec3 position = transform().position();
    return {position.x, 0, position.z};
}

Routine EnemyWeapon::doFire(float fireOffsetAngle) {
    for (int shot = 0; shot < shotPerFire; ++shot) {
        if (shot >= 1) play_once(Audio, Clip_Fire, transform().position());
        // Fewer than two bullets, even zero, still fire one straight ahead; this also keeps the
        // gap count below from being zero.
        if (bulletPerShot < 2 || shotAngleRange == 0) {
            float heading = transform().euler_angles().y + fireOffsetAngle;
            spawn(bullet, spawnPoint(), Quat::euler(0, heading, 0));
        } else {
            if (shotAngleRange > kFullCircle) shotAngleRange = kFullCircle;
            // A full circle spreads over one more gap, so that the first and the last bullet do not coincide.
            int gaps = shotAngleRange == kFullCircle ? bulletPerShot : bulletPerShot - 1;
            // Four bullets over 60 degrees have 3 gaps of 20 and leave at -30, -10, 10 and 30;
            // over 360 they have 4 gaps of 90.
            float angleBetweenBullet = shotAngleRange / static_cast<float>(gaps);
            Quat quatStart = Quat::look_rotation(transform().forward(), Vec3::up()) *
                             Quat::angle_axis(fireOffsetAngle - shotAngleRange * 0.5f, Vec3::up());
            for (int index = 0; index < bulletPerShot; ++index) {
                Quat turn = Quat::angle_axis(angleBetweenBullet * static_cast<float>(index), Vec3::up());
                spawn(bullet, spawnPoint(), quatStart * turn);
                // The pause also follows the last bullet, so it adds to shotInterval before the
                // next shot.
                if (bulletInterval > 0) co_await wait_seconds(bulletInterval);
            }
        }
        if (shotInterval > 0) co_await wait_seconds(shotInterval);
    }
}

}  // namespace astral
