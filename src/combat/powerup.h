#pragma once
// Crystals that destroyed enemies leave: they drift down, are pulled toward the ship within COLLECT_RANGE and
// apply their effect on contact.

#include "engine/physics/collider.h"
#include "presentation/sfx_base.h"

namespace astral {

class PlayerController;

class Powerup : public SfxBase {
    ASTRAL_COMPONENT(Powerup, SfxBase)
public:
    float verticalSpeed = 0;
    float rotateFactor = 0;

    virtual void doPowerup(PlayerController& player) = 0;

protected:
    Powerup() = default;
};

class ArmorCrystal : public Powerup {
    ASTRAL_COMPONENT(ArmorCrystal, Powerup)
public:
    int armor = 0;
    void doPowerup(PlayerController& player) override;
};

class ExpCrystal : public Powerup {
    ASTRAL_COMPONENT(ExpCrystal, Powerup)
public:
    int experience = 0;
    void doPowerup(PlayerController& player) override;
};

class HealCrystal : public Powerup {
    ASTRAL_COMPONENT(HealCrystal, Powerup)
public:
    int healing = 0;
    int lootWeight = 0;
    void doPowerup(PlayerController& player) override;
};

class LifeCrystal : public Powerup {
    ASTRAL_COMPONENT(LifeCrystal, Powerup)
public:
    int life = 0;
    void doPowerup(PlayerController& player) override;
};

}  // namespace astral
