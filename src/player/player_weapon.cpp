/*
 * Keeps a weapon's progress, spending experience on a level once the threshold is reached, and
 * works out the side muzzle points.
 */
#include "player/player_weapon.h"

#include "combat/scene_services.h"
#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(PlayerWeapon, ASTRAL_FIELD(sideFireOffset), ASTRAL_FIELD(color), ASTRAL_FIELD(Clip_Upgrade),
                        ASTRAL_FIELD(HaloUpgrade));

void PlayerWeapon::awake() {
    experience = 0;
    level = 1;
}

int PlayerWeapon::getExpForLevel(int lv) const {
    // The table starts at level 2, so lv 2 reads index 0 and lv 5 index 3.
    if (lv < 2 || lv > _MAX_LEVEL) return 0;
    return _EXP_FOR_LEVEL[static_cast<size_t>(lv - 2)];
}

bool PlayerWeapon::addExperience(int exp) {
    if (level >= _MAX_LEVEL) return false;
    experience += exp;
    int needed = getExpForLevel(level + 1);
    if (experience < needed) return false;
    // The surplus carries over: at level 1 with 90, gaining 350 makes 440 and leaves 340 at level
    // 2, although that already passes the next threshold of 300.
    experience -= needed;
    level += 1;
    if (level == _MAX_LEVEL) experience = getExpForLevel(_MAX_LEVEL);
    play_once(Audio, Clip_Upgrade, transform().position());
    if (const GameObject* halo = HaloUpgrade.get()) {
        world().instantiate(*halo, transform()).transform().set_local_position(Vec3::zero());
    }
    return true;
}

void PlayerWeapon::updateSideFirePosition() {
    Vec3 position = transform().position();
    _posRightFire = position + sideFireOffset;
    _posLeftFire = position + Vec3{-sideFireOffset.x, 0, sideFireOffset.z};
}

}  // namespace astral
