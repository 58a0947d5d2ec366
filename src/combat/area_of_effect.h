#pragma once

#include "combat/bullet_source.h"
#include "engine/core/routine.h"
#include "engine/math/vec.h"
#include "presentation/sfx_base.h"

namespace astral {

/// A short-lived damage zone: for `duration` seconds it damages everything of the other side inside a sphere
/// around the place where it was created, once or every `damageInterval` seconds.
class AreaOfEffect : public SfxBase {
    ASTRAL_COMPONENT(AreaOfEffect, SfxBase)
public:
    BulletSource bulletSource = BulletSource::player;
    float duration = 0;
    float radius = 0;
    /// Time between damage passes; 0 or less means a single pass.
    float damageInterval = 0;
    int damage = 0;

protected:
    void start() override;

private:
    Routine damageArea(Vec3 center, float rad, int dmg, float interval);
    void damagePass(Vec3 center, float rad, int dmg);
};

}  // namespace astral
