/*
 * Checks how components are found by type: on one object, across the scene, and through holds_any.
 * A small family of ships supplies the cases, with direct and indirect subclasses, an unregistered
 * class in the middle and an interface outside the component tree. The second test follows the
 * scene's record of held types while copies are made, switched off and destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "support/test_world.h"

namespace astral {
namespace {

class Ship : public Component {
    ASTRAL_COMPONENT(Ship, Component)
};
ASTRAL_DEFINE_COMPONENT(Ship);

class Fighter : public Ship {
    ASTRAL_COMPONENT(Fighter, Ship)
};
ASTRAL_DEFINE_COMPONENT(Fighter);

/// A class between two registered ones that declares no type information of its own.
class ArmedShip : public Ship {};

// Names ArmedShip as its parent although that class is not registered, so a lookup has to reach
// Ship across the gap.
class Gunship : public ArmedShip {
    ASTRAL_COMPONENT(Gunship, ArmedShip)
};
ASTRAL_DEFINE_COMPONENT(Gunship);

/// Not a component: an interface some components also implement.
class Docking {
public:
    virtual ~Docking() = default;
};

// Docking is the second base, so its part of the object normally has a different address from the
// Ship part. A lookup by interface must return the adjusted pointer, which the test compares with
// a static_cast.
class Carrier : public Ship, public Docking {
    ASTRAL_COMPONENT(Carrier, Ship)
};
ASTRAL_DEFINE_COMPONENT(Carrier);

using ComponentLookupTest = astral::testing::WorldTest;

TEST_F(ComponentLookupTest, FindsAComponentByItsTypeOrABaseOrAnInterface) {
    GameObject& plain = world.create_object("plain");
    Ship& ship = plain.add_component<Ship>();
    GameObject& fighter = world.create_object("fighter");
    Fighter& f = fighter.add_component<Fighter>();
    GameObject& gunship = world.create_object("gunship");
    Gunship& g = gunship.add_component<Gunship>();
    GameObject& carrier = world.create_object("carrier");
    Carrier& c = carrier.add_component<Carrier>();

    EXPECT_EQ(plain.get_component<Ship>(), &ship);
    EXPECT_EQ(plain.get_component<Fighter>(), nullptr) << "a base is not its subclass";
    // ArmedShip has no type information of its own, yet it must not be taken for Ship, or each
    // ship here would match.
    EXPECT_EQ(plain.get_component<ArmedShip>(), nullptr);
    EXPECT_EQ(fighter.get_component<Ship>(), &f);
    EXPECT_EQ(fighter.get_component<Component>(), &f);
    EXPECT_EQ(fighter.get_component<Gunship>(), nullptr);
    EXPECT_EQ(gunship.get_component<ArmedShip>(), &g) << "through the undeclared class between";
    EXPECT_EQ(gunship.get_component<Ship>(), &g);
    EXPECT_EQ(carrier.get_component<ArmedShip>(), nullptr);
    EXPECT_EQ(carrier.get_component<Docking>(), static_cast<Docking*>(&c));
    EXPECT_EQ(fighter.get_component<Docking>(), nullptr);
    EXPECT_EQ(world.find_components<Ship>().size(), 4u);
}

TEST_F(ComponentLookupTest, KnowsWhichTypesTheSceneHoldsThroughCopiesAndRemovals) {
    GameObject& tmpl = world.create_template("fighter");
    tmpl.add_component<Fighter>();
    EXPECT_FALSE(world.holds_any(Fighter::static_type())) << "templates are not in the scene";
    EXPECT_TRUE(world.find_components<Ship>().empty());

    GameObject& one = world.instantiate(tmpl);
    GameObject& two = world.instantiate(tmpl);
    two.set_active(false);
    EXPECT_TRUE(world.holds_any(Fighter::static_type()));
    EXPECT_TRUE(world.holds_any(Ship::static_type())) << "a base counts too";
    EXPECT_FALSE(world.holds_any(Gunship::static_type()));
    EXPECT_EQ(world.find_components<Fighter>().size(), 1u) << "the inactive copy is held, not found";

    // Destruction takes effect in the step, so the record is checked after it. The inactive copy
    // alone then keeps Ship held until it goes too.
    world.destroy(one);
    step();
    EXPECT_TRUE(world.holds_any(Ship::static_type()));
    world.destroy(two);
    step();
    EXPECT_FALSE(world.holds_any(Ship::static_type()));
    EXPECT_TRUE(world.find_components<Ship>().empty());
}

}  // namespace
}  // namespace astral
