/*
 * Checks how long a laser weapon's beam lives. A shot makes a copy of the level's beam template on
 * the weapon, later shots reuse it while it burns, and endFire, the fire duration, a level gain or
 * a change of weapon removes it. Most tests build a lone weapon with make_weapon, fire it with
 * shoot and look for the copy by name with beam; the last one drives a whole ship through its
 * input buttons. A removal is looked for only after a step, since the world has to run a frame
 * first.
 */
#include "player/laser_weapon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "combat/laser.h"
#include "player/ship_fixture.h"
#include "presentation/camera_shaker.h"

namespace astral {
namespace {

class LaserWeaponTest : public testing::ShipTest {
protected:
    /// A beam template named `name` that charges for `startDelay` seconds.
    GameObject& beam_template(const std::string& name, float startDelay = 0) {
        GameObject& original = add_template(name);
        Laser& laser = original.add_component<Laser>();
        laser.Width = 1;
        laser.StartDelay = startDelay;
        return original;
    }
    /// A laser weapon on its own object, with beams "Beam1" to "Beam5" for its levels.
    LaserWeapon& make_weapon(float fireDuration, float startDelay = 0) {
        GameObject& object = world.create_object("LaserMount");
        object.transform().set_position({1, 0, 2});
        LaserWeapon& weapon = object.add_component<LaserWeapon>();
        // Longer than any of these tests keeps a lone weapon running, so a second shot gets
        // through only because shoot resets the mark.
        weapon.fireCooldown = 10;
        weapon.FireDuration = fireDuration;
        weapon.bullet = beam_template("Beam1", startDelay);
        weapon.BulletLv2 = beam_template("Beam2", startDelay);
        weapon.BulletLv3 = beam_template("Beam3", startDelay);
        weapon.BulletLv4 = beam_template("Beam4", startDelay);
        weapon.BulletLv5 = beam_template("Beam5", startDelay);
        // Moves game time off 0. A shot needs a time past NextFire, so with the mark at 0 it would
        // be refused in the very first frame.
        step();
        return weapon;
    }
    void shoot(LaserWeapon& weapon) {
        weapon.NextFire = 0;
        weapon.fire(0);
    }
    // Returns null when no copy exists. More than one copy fails the test, but the lookup still
    // goes on with the first.
    GameObject* beam(const std::string& name) {
        std::vector<GameObject*> copies = copies_named(name);
        EXPECT_LE(copies.size(), 1u) << "at most one beam";
        return copies.empty() ? nullptr : copies[0];
    }
};

TEST_F(LaserWeaponTest, AShotMakesTheLevelsBeamOnTheWeaponAndLaterShotsReuseIt) {
    LaserWeapon& weapon = make_weapon(0);
    shoot(weapon);
    GameObject* first = beam("Beam1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->transform().parent(), &weapon.transform());
    EXPECT_EQ(first->transform().position(), (Vec3{1, 0, 2}));
    step();
    // Set directly, because a level gained through addExperience would itself remove the burning
    // beam.
    weapon.level = 3;
    shoot(weapon);
    EXPECT_EQ(beam("Beam1"), first) << "a burning beam is reused, whatever its level";
    EXPECT_FALSE(beam("Beam3"));
    run_for(5);
    EXPECT_EQ(beam("Beam1"), first) << "with FireDuration 0 the beam stays until endFire";
    weapon.endFire();
    step();
    EXPECT_FALSE(beam("Beam1"));
    shoot(weapon);
    EXPECT_TRUE(beam("Beam3"));
}

TEST_F(LaserWeaponTest, ALevelOutsideOneToFiveMakesNoBeam) {
    LaserWeapon& weapon = make_weapon(1);
    weapon.level = 6;
    shoot(weapon);
    step();
    EXPECT_TRUE(logged(LogLevel::warning, "Invalid weapon level: 6"));
    for (const char* name : {"Beam1", "Beam2", "Beam3", "Beam4", "Beam5"}) EXPECT_FALSE(beam(name)) << name;
}

TEST_F(LaserWeaponTest, AShakingShotChargesShakesWhileItBurnsAndEndsAfterTheFireDuration) {
    GameManager& manager = add_game_manager();
    GameObject& camera = world.create_object("Main Camera");
    camera.transform().set_position({0, 20, 0});
    manager.Camera = camera.add_component<CameraShaker>();
    LaserWeapon& weapon = make_weapon(2, 0.5f);
    weapon.EnabledShaking = true;
    const float shot = world.time();
    shoot(weapon);
    // The largest camera offset in each stretch of time after the shot, and when the beam went away.
    float charging = 0, burning = 0, dying = 0, resting = 0, removed = -1;
    while (world.time() < shot + 3) {
        step();
        // Times are measured from the shot: the charge lasts until 0.5 s, the beam until 2 s and
        // the fading shake until about 2.5 s.
        const float since = world.time() - shot;
        const Vec3 offset = camera.transform().position() - Vec3{0, 20, 0};
        const float size = std::max(std::abs(offset.x), std::abs(offset.z));
        // Binds to the maximum of the current stretch, so the next line updates that one alone:
        // 1.2 s counts as burning, 2.3 s as dying, 2.6 s as resting. The 0.04 s beyond 2.5 leaves
        // room for frame steps.
        float& stretch = since < 0.5f ? charging : since <= 2 ? burning : since <= 2.54f ? dying : resting;
        stretch = std::max(stretch, size);
        // Keeps the first time the beam is missing. If it stays to the end, removed is still -1
        // and the check near 2 fails.
        if (removed < 0 && !beam("Beam1")) removed = since;
    }
    EXPECT_EQ(charging, 0) << "no shake while the beam charges";
    EXPECT_GT(burning, 0.01f);
    EXPECT_LE(burning, 0.1f * 1.05f) << "intensity 0.1";
    EXPECT_GT(dying, 0) << "the shake dies down over 0.5 s";
    EXPECT_EQ(resting, 0);
    EXPECT_NEAR(removed, 2, 0.021f) << "the beam is removed 2 s after the shot";
}

TEST_F(LaserWeaponTest, ALevelGainRemovesTheBeamAndTheNextShotMakesTheNewLevels) {
    LaserWeapon& weapon = make_weapon(0);
    shoot(weapon);
    step();
    // Level 2 needs 100 experience, so 99 falls one short and the single point added next
    // completes it.
    EXPECT_FALSE(weapon.addExperience(99));
    EXPECT_TRUE(beam("Beam1")) << "no level, the beam burns on";
    EXPECT_TRUE(weapon.addExperience(1));
    step();
    EXPECT_FALSE(beam("Beam1"));
    shoot(weapon);
    EXPECT_TRUE(beam("Beam2"));
}

TEST_F(LaserWeaponTest, ReleasingFireOrSwitchingToBoltOrSphereRemovesTheBeam) {
    LaserWeapon& settings = *shipSettings.weapons.Laser;
    settings.bullet = beam_template("Beam1");
    settings.fireCooldown = 0.1f;
    // Far longer than the 0.6 s each case holds the button, so the beam can't have ended by its
    // own duration.
    settings.FireDuration = 5;
    PlayerController& ship = spawn_ship();
    struct Case {
        const char* name;
        const char* button;  // pressed to end the beam; "Fire1" is released instead
    };
    const Case cases[] = {{"release", "Fire1"}, {"bolt", "Weapon1"}, {"sphere", "Weapon2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input().press("Weapon3");
        input().press("Fire1");
        run_for(0.6f);  // past the switch cooldown
        input().release("Weapon3");
        ASSERT_EQ(ship.currentWeapon(), ship.weapons.Laser.get());
        ASSERT_TRUE(beam("Beam1"));
        if (std::string_view(c.button) == "Fire1") {
            input().release("Fire1");
        } else {
            // Fire1 stays held here, so only the change of weapon can explain the beam's end.
            input().press(c.button);
        }
        step();
        EXPECT_FALSE(beam("Beam1")) << "removed at once";
        // Both buttons are let go whichever case ran, so that the next one starts with fresh
        // presses.
        input().release(c.button);
        input().release("Fire1");
        step();
    }
    input().press("Weapon3");
    run_for(1);
    EXPECT_FALSE(beam("Beam1")) << "selecting the laser again makes no beam until it fires";
}

}  // namespace
}  // namespace astral
