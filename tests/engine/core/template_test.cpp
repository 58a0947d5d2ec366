/*
 * Builds templates with components, children and references, instantiates them and checks where
 * the references of the copy lead. References to objects inside the template must move to their
 * counterparts in the copy, while those to other templates or scene objects stay as they are. What
 * is copied from a component depends on the fields declared in its define macro.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "support/test_world.h"

namespace astral {
namespace {

class Weapon : public Component {
    ASTRAL_COMPONENT(Weapon, Component)
public:
    // Declared as a field, so a copy starts from the template's value and may then change on its
    // own.
    int level = 1;
};
ASTRAL_DEFINE_COMPONENT(Weapon, ASTRAL_FIELD(level));

// Puts references inside a record and inside a vector within it, so that remapping has to go
// deeper than a component's direct fields.
struct Loadout {
    ASTRAL_RECORD(Loadout)
    Ref<Weapon> main;
    std::vector<Ref<GameObject>> spares;
};
ASTRAL_DEFINE_RECORD(Loadout, ASTRAL_FIELD(main), ASTRAL_FIELD(spares));

// Holds a reference of each kind: into its own template, to another template and to a scene
// object.
class Ship : public Component {
    ASTRAL_COMPONENT(Ship, Component)
public:
    Loadout loadout;
    Ref<GameObject> engine;       // inside the template
    Ref<GameObject> bullet;       // another template
    Ref<GameObject> scene_thing;  // a scene object
    int hits = 0;                 // runtime state, not declared: starts at its default
    float speed = 2;
};
ASTRAL_DEFINE_COMPONENT(Ship, ASTRAL_FIELD(loadout), ASTRAL_FIELD(engine), ASTRAL_FIELD(bullet),
                        ASTRAL_FIELD(scene_thing), ASTRAL_FIELD(speed));

using TemplateTest = astral::testing::WorldTest;

TEST_F(TemplateTest, CopyRemapsInsideReferencesAndKeepsOutsideOnes) {
    GameObject& bullet = world.create_template("bullet");
    GameObject& marker = world.create_object("marker");
    GameObject& tmpl = world.create_template("ship");
    tmpl.transform().set_local_scale({2, 2, 2});
    GameObject& engine = world.create_object("engine", &tmpl);
    GameObject& gun = world.create_object("gun", &tmpl);
    Weapon& weapon = gun.add_component<Weapon>();
    Ship& ship = tmpl.add_component<Ship>();
    ship.loadout.main = weapon;
    // The list mixes an inside and an outside reference, so each element has to be decided
    // separately.
    ship.loadout.spares = {engine, bullet};
    ship.engine = engine;
    ship.bullet = bullet;
    ship.scene_thing = marker;
    ship.speed = 5;
    ship.hits = 3;

    GameObject& copy = world.instantiate(tmpl, {0, 0, 0}, Quat::identity());
    Ship* c = copy.get_component<Ship>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->engine.get(), &copy.transform().find("engine")->object());
    EXPECT_EQ(c->loadout.main.get(), copy.transform().find("gun")->object().get_component<Weapon>());
    // Two references to the same template child must meet again at the same copied child, not at
    // two copies.
    EXPECT_EQ(c->loadout.spares[0].get(), c->engine.get());
    EXPECT_EQ(c->loadout.spares[1].get(), &bullet);
    EXPECT_EQ(c->bullet.get(), &bullet);
    EXPECT_EQ(c->scene_thing.get(), &marker);
    EXPECT_EQ(c->speed, 5);
    // The template's 3 is not carried over, because hits is missing from the declared fields.
    EXPECT_EQ(c->hits, 0);
    EXPECT_EQ(copy.transform().local_scale(), (Vec3{2, 2, 2}));

    // The write goes through the remapped reference; had it still led into the template,
    // weapon.level would read 4 below.
    c->loadout.main->level = 4;
    c->speed = 9;
    step(5);
    EXPECT_EQ(weapon.level, 1) << "the template is never changed by play";
    EXPECT_EQ(ship.speed, 5);
    EXPECT_EQ(world.find_template("ship"), &tmpl);
}

TEST_F(TemplateTest, CopyUnderAParentTakesTheTemplatesLocalPlacement) {
    GameObject& halo = world.create_template("halo");
    halo.transform().set_local_position({0, 1, 0});
    GameObject& ship = world.create_object("ship");
    // The ship is neither turned nor scaled, so the halo's local (0, 1, 0) is simply added to (5,
    // 0, 5).
    ship.transform().set_position({5, 0, 5});
    GameObject& copy = world.instantiate(halo, ship.transform());
    EXPECT_EQ(copy.transform().parent(), &ship.transform());
    EXPECT_EQ(copy.transform().position(), (Vec3{5, 1, 5}));
}

}  // namespace
}  // namespace astral
