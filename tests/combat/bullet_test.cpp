/*
 * Checks which tags a bullet may hit, how it gains speed and what happens when it ends. The side
 * rule is asked directly; the fixture tests configure a Shot template through settings and then
 * instantiate copies, which start with the values set by then. Most copies fly from the origin
 * along +X, so a test can read one velocity component or place a target just ahead. World steps
 * drive acceleration, contacts and the removal of destroyed objects.
 */
#include "combat/bullet.h"

#include <gtest/gtest.h>

#include "combat/enemy_fixture.h"
#include "engine/render/line_renderer.h"

namespace astral {
namespace {

TEST(SideRule, WhoIsATargetForWhichSide) {
    World world;
    struct Case {
        const char* tag;
        bool targetOfPlayer;
        bool targetOfEnemy;
    };
    // Each side spares its own tag. Boundary, Bullet and Powerup are targets for neither side,
    // Asteroid and Untagged for both.
    const Case cases[] = {
        {"Boundary", false, false}, {"Bullet", false, false}, {"Powerup", false, false},
        {"Player", false, true},    {"Enemy", true, false},   {"Asteroid", true, true},
        {"Untagged", true, true},
    };
    for (const Case& c : cases) {
        GameObject& object = world.create_object(c.tag);
        object.set_tag(c.tag);
        EXPECT_EQ(is_target(object, BulletSource::player), c.targetOfPlayer) << c.tag;
        EXPECT_EQ(is_target(object, BulletSource::enemy), c.targetOfEnemy) << c.tag;
    }
}

class BulletTest : public testing::CombatTest {
protected:
    GameObject& shot = make_shot();
    Bullet& settings = *shot.get_component<Bullet>();

    GameObject& make_shot() {
        GameObject& original = add_template("Shot", "Bullet");
        original.add_component<Rigidbody>();
        original.add_component<SphereCollider>().is_trigger = true;
        original.add_component<Bullet>().initialSpeed = 10;
        return original;
    }
    /// A copy heading +X (a yaw of 90 degrees).
    GameObject& fire_east() { return world.instantiate(shot, {0, 0, 0}, Quat::euler(0, 90, 0)); }
};

TEST_F(BulletTest, StartsAlongItsForwardDirectionAndAcceleratesPerPhysicsStep) {
    struct Case {
        const char* name;
        float delay, acceleration, accAcceleration;
        std::vector<float> speeds;  // after each of the first frames
    };
    // The gain is added once per physics step and is not scaled by time. accAcceleration raises
    // the gain before it is used: 1.5, 2 and 2.5 lead from 10 to 11.5, 13.5 and 16. The 0.03 s
    // delay leaves the first two steps at 10. A gain of -6 carries the speed through zero without
    // stopping there.
    const Case cases[] = {
        {"no acceleration", 0, 0, 0, {10, 10, 10}},
        {"constant gain, from the first step", 0, 1, 0, {11, 12, 13}},
        {"growing gain", 0, 1, 0.5f, {11.5f, 13.5f, 16}},
        {"after a delay", 0.03f, 1, 0, {10, 10, 11}},
        {"braking reverses", 0, -6, 0, {4, -2, -8}},
    };
    for (const Case& c : cases) {
        settings.accelerationDelay = c.delay;
        settings.acceleration = c.acceleration;
        settings.accAcceleration = c.accAcceleration;
        GameObject& copy = fire_east();
        for (float speed : c.speeds) {
            step();
            Vec3 velocity = copy.get_component<Rigidbody>()->velocity();
            EXPECT_NEAR(velocity.x, speed, 1e-4f) << c.name;
            EXPECT_NEAR(velocity.z, 0, 1e-4f) << c.name;
        }
        // In the growing case the copy's gain has reached 2.5 by now, while the template still
        // holds 1.
        EXPECT_EQ(settings.acceleration, c.acceleration) << "each copy changes its own value";
        world.destroy(copy);
    }
}

TEST_F(BulletTest, APathLineRunsAheadOfTheBullet) {
    GameObject& line = add_template("PathLine");
    settings.lineBulletPath = line.add_component<LineRenderer>();
    GameObject& copy = fire_east();
    step(3);
    // The bullet makes its own copy of the line and parents it to itself; the template line stays
    // out of the count.
    std::vector<GameObject*> paths = copies_named("PathLine");
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->transform().parent(), &copy.transform());
    const LineRenderer& path = *paths[0]->get_component<LineRenderer>();
    Vec3 position = copy.transform().position();
    EXPECT_GT(position.x, 0);
    // The line is placed in the physics step, before that step moves the bullet on.
    EXPECT_NEAR(distance(path.get_position(0), position - Vec3{10 * kStep, 0, 0}), 0, 1e-4f);
    // The second point lies 50 units from the first along the flight direction, here +X.
    EXPECT_NEAR(distance(path.get_position(1), path.get_position(0) + Vec3{50, 0, 0}), 0, 1e-3f);
}

TEST_F(BulletTest, DestroyPlaysTheExplosionsAndRemovesTheBullet) {
    settings.explosions = {add_template("Flash"), add_template("Sparks")};
    GameObject& copy = world.instantiate(shot, {1, 0, 2}, Quat::identity());
    step();
    // The explosions appear during this call, but the bullet stays until the next step, so its
    // position can still be compared with theirs.
    copy.get_component<Bullet>()->destroy();
    ASSERT_EQ(copies_named("Flash").size(), 1u);
    ASSERT_EQ(copies_named("Sparks").size(), 1u);
    EXPECT_EQ(copies_named("Flash")[0]->transform().position(), copy.transform().position());
    step();
    EXPECT_TRUE(copies_named("Shot").empty());
}

TEST_F(BulletTest, ATouchedColliderStopsTheBulletUnlessTheSideRuleLetsItPass) {
    struct Case {
        const char* tag;
        BulletSource source;
        bool damageable;
        bool hit;
    };
    const Case cases[] = {
        {"Untagged", BulletSource::player, false, true},  // any collider stops a bullet, damageable or not
        {"Enemy", BulletSource::player, true, true},     {"Enemy", BulletSource::enemy, true, false},
        {"Player", BulletSource::enemy, true, true},     {"Player", BulletSource::player, true, false},
        {"Asteroid", BulletSource::enemy, true, true},   {"Powerup", BulletSource::player, false, false},
        {"Bullet", BulletSource::enemy, false, false},   {"Boundary", BulletSource::player, false, false},
    };
    // The explosion doubles as a hit marker: one copy when the bullet is stopped, none when it
    // passes.
    settings.explosions = {add_template("Flash")};
    settings.damage = 7;
    for (const Case& c : cases) {
        GameObject& target = world.create_object("Target");
        target.set_tag(c.tag);
        // The target sits on the flight path close to the muzzle, so two steps are enough for the
        // contact.
        target.transform().set_position({0.2f, 0, 0});
        target.add_component<BoxCollider>();
        // A target without a hull has no health to check, so those cases are judged by the bullet
        // and the flash alone.
        testing::Hull* hull = c.damageable ? &target.add_component<testing::Hull>() : nullptr;
        if (hull) hull->maxHealth = 100;
        step();
        // Set on the template before firing, because the copy takes its side from there.
        settings.bulletSource = c.source;
        fire_east();
        step(2);
        const std::string name =
            std::string(c.tag) + (c.source == BulletSource::player ? " / player" : " / enemy");
        EXPECT_EQ(copies_named("Shot").empty(), c.hit) << name;
        EXPECT_EQ(copies_named("Flash").size(), c.hit ? 1u : 0u) << name;
        if (hull) {
            // One hit of 7 leaves 93, so a second hit by the same bullet would fail here too.
            EXPECT_EQ(hull->health(), c.hit ? 93 : 100) << name;
        }
        // A bullet that was let through is still flying and could reach the next case's target,
        // and leftover flashes would spoil its count.
        for (const char* leftover : {"Target", "Shot", "Flash"}) {
            for (GameObject* object : copies_named(leftover)) world.destroy(*object);
        }
        step();
    }
}

}  // namespace
}  // namespace astral
