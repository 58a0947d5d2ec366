#include "combat/powerup.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Powerup, ASTRAL_FIELD(verticalSpeed), ASTRAL_FIELD(rotateFactor));
ASTRAL_DEFINE_COMPONENT(ArmorCrystal, ASTRAL_FIELD(armor));
ASTRAL_DEFINE_COMPONENT(ExpCrystal, ASTRAL_FIELD(experience));
ASTRAL_DEFINE_COMPONENT(HealCrystal, ASTRAL_FIELD(healing), ASTRAL_FIELD(lootWeight));
ASTRAL_DEFINE_COMPONENT(LifeCrystal, ASTRAL_FIELD(life));

// The crystals' effects: to be built (issue "Shots, loot and powerups").
void ArmorCrystal::doPowerup(PlayerController&) {}
void ExpCrystal::doPowerup(PlayerController&) {}
void HealCrystal::doPowerup(PlayerController&) {}
void LifeCrystal::doPowerup(PlayerController&) {}

}  // namespace astral
