#pragma once
// The health model shared by everything that can be destroyed: damage and healing, the hit flash and the
// low-health blink on the object's material, and the death (explosion, loot, camera shake, removal).

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "presentation/sfx_base.h"

namespace astral {

class GameObject;
class Renderer;
struct Shader;

class Damageable : public SfxBase {
    ASTRAL_COMPONENT(Damageable, SfxBase)
public:
    int maxHealth = 0;
    int experience = 0;
    float healDropRate = 0;
    bool enabledDropSupply = false;
    bool EnabledShakeOnDeath = false;
    Ref<GameObject> vfxExplosion;

    /// Current health; never negative after applyDamage.
    int health() const { return _health; }

    /// Scales maxHealth, health and healDropRate by `difficulty` (called before the copy's set-up).
    void SetDifficulty(float difficulty);
    /// Takes damage; at zero health the object's destroy() runs once.
    virtual void applyDamage(int damage);
    /// Adds health up to maxHealth.
    virtual void applyHealing(int healing);
    /// Explosion, loot, camera shake and removal of the object.
    void destroy() override;

protected:
    Damageable() = default;
    void start() override;
    void fixed_update() override;

    void setHealth(int value) { _health = value; }
    /// A copy of vfxExplosion at the object's place, when one is set.
    void spawnExplosion();
    /// The renderer whose material shows hits: the first on the object itself or, failing that, its children.
    Renderer* materialRenderer() const;

    float Difficulty = 0;

private:
    Routine blinkOnHit();
    void blinkOnLowHealth();
    void dropLoot();

    static constexpr float LOW_HEALTH_RATE = 0.25f;

    int _health = 0;
    float NextColorChangeTime = 0;
    bool IsNextColorRed = false;
    const Shader* _shaderNormal = nullptr;
};

}  // namespace astral
