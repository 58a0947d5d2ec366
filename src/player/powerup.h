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

    /// Applies the crystal's effect to the player and shows its floating text.
    virtual void doPowerup(PlayerController& player) = 0;

protected:
    Powerup() = default;
    void start() override;
    void fixed_update() override;
    void on_trigger_enter(Collider& other) override;

    /// Shows "+", the value and the suffix at the player's ship through the PopupTextManager; its absence is
    /// logged.
    void showText(const PlayerController& player, int value, const char* suffix);

private:
    void collected(float speed, float range);

    static constexpr float COLLECT_SPEED = 30;
    static constexpr float COLLECT_RANGE = 5;

    bool isLooted = false;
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
    /// Relative chance among the heal crystals when a drop picks one; no part in collection.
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
