/*
 * Gives tests a complete ship without loading a scene. The template is built while the fixture is
 * constructed, and a test may adjust it through shipTemplate or shipSettings before spawn_ship
 * copies it and runs one frame. The display is separate: a test that reads the bars or labels
 * calls add_hud, while others can spawn the ship without it.
 */
#pragma once
// The player's ship built in code, with its three weapons, engine flame and the two bars of the display.

#include "combat/combat_fixture.h"
#include "engine/ui/widgets.h"
#include "player/bar.h"
#include "player/bolt_weapon.h"
#include "player/laser_weapon.h"
#include "player/player_controller.h"
#include "player/sphere_weapon.h"

namespace astral::testing {

class ShipTest : public CombatTest {
protected:
    // Must stay declared before shipSettings: members are initialised in declaration order, and
    // shipSettings looks up its controller on this object.
    GameObject& shipTemplate = make_ship_template();
    PlayerController& shipSettings = *shipTemplate.get_component<PlayerController>();

    /// The two bars, named as the ship looks them up, with their images and labels.
    void add_hud() {
        HealthBar& health = add_bar<HealthBar>("HealthCircle");
        health.textValue = world.create_object("HealthValue").add_component<Text>();
        health.textValueMax = world.create_object("HealthMax").add_component<Text>();
        health.textLife = world.create_object("Lives").add_component<Text>();
        WeaponBar& weapon = add_bar<WeaponBar>("WeaponCircle");
        weapon.textLevel = world.create_object("WeaponLevel").add_component<Text>();
        weapon.imageWeaponIndicator = world.create_object("WeaponEmblem").add_component<Image>();
    }
    // Neither lookup is checked, so the name must belong to an existing object with a Text, such
    // as "HealthValue" after add_hud.
    Text& text(const char* name) { return *world.find(name)->get_component<Text>(); }

    /// A copy of the ship, set up by one frame.
    PlayerController& spawn_ship() {
        PlayerController& ship = *world.instantiate(shipTemplate).get_component<PlayerController>();
        step();
        return ship;
    }
    static bool visible(PlayerController& ship) { return ship.get_component<MeshRenderer>()->enabled(); }

private:
    template <class B>
    B& add_bar(const char* name) {
        GameObject& object = world.create_object(name);
        B& bar = object.add_component<B>();
        // The images become children of the bar, named after it: "HealthCircle" gets
        // "HealthCircleBehind" and "HealthCircleFront".
        bar.imageBarBehind = world.create_object(std::string(name) + "Behind", &object).add_component<Image>();
        bar.imageBar = world.create_object(std::string(name) + "Front", &object).add_component<Image>();
        return bar;
    }

    GameObject& make_ship_template() {
        GameObject& ship = add_template("Ship", "Player");
        ship.add_component<Rigidbody>();
        // Reaches 1 unit from the centre in X and Z. Tests that place objects to touch the ship
        // depend on this size.
        ship.add_component<BoxCollider>().size = {2, 1, 2};
        ship.add_component<MeshRenderer>();
        PlayerController& controller = ship.add_component<PlayerController>();
        controller.maxHealth = 100;
        controller.initialLife = 2;
        controller.moveSpeed = 10;
        controller.tiltFactor = 2;
        controller.WeaponGlobalCooldown = 0.5f;
        controller.respawnDelay = 1;
        controller.immuneBlinkInterval = 0.25f;
        controller.proportionExpDrop = 0.3f;
        controller.extendRangeExpDrop = 1;
        controller.boundaryX = {-5, 5};
        controller.boundaryZ = {-8, 8};
        controller.objEngine = world.create_object("Engine", &ship);
        // The weapons are children of the ship, like the engine. They get no bullet template or
        // cooldown here, so a test that fires them has to set what it needs.
        controller.weapons.Bolt = world.create_object("Bolt", &ship).add_component<BoltWeapon>();
        controller.weapons.Sphere = world.create_object("Sphere", &ship).add_component<SphereWeapon>();
        controller.weapons.Laser = world.create_object("Laser", &ship).add_component<LaserWeapon>();
        return ship;
    }
};

}  // namespace astral::testing
