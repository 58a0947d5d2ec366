/*
 * Checks the autopilot at three levels: the planning functions and Pilot::plan fed with hand-made
 * tracks, MotionTracker fed with two screen views, and the whole Autopilot steering a ship in a
 * test world. The first two need no world, so their expected numbers follow from the tracks alone.
 * In the world tests before_frame runs ahead of each step, and what the pilot did is then read
 * back as touches from the input or as weapon button presses from the UI.
 */
#include "app/autopilot/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "support/test_world.h"

namespace astral {
namespace {

// The half-width follows from the half-height and the 540 by 960 screen: 16 * 540 / 960 = 9. It is
// the area the fixture's camera shows.
const FieldRect kField{-9, 9, -16, 16};
const Vec3 kShip{0, 0, -10};

Track seen(SightKind kind, Vec3 at, Vec3 velocity, float radius = 0.3f, uint32_t id = 1) {
    // The trailing true marks the velocity as known, so one look is enough for the planner to use
    // it.
    return {{Handle{id, 0}, kind, at, radius, at}, velocity, true};
}

TEST(Pilot, StepsOutOfTheLineOfAnOncomingBullet) {
    Pilot pilot;
    // The bullet is 6 units ahead of the ship and flies straight at it at 14 units a second, so it
    // arrives in about 0.43 s. The target has to clear the sum of both radii, to either side.
    std::vector<Track> tracks = {seen(SightKind::bullet, {0, 0, -4}, {0, 0, -14})};
    Vec3 target = pilot.plan(kShip, tracks, false, kField).target;
    EXPECT_GT(std::abs(target.x), Pilot::kShipRadius + 0.3f) << "stays in the bullet's way";
}

TEST(Pilot, StaysUnderItsTargetWhenNothingComes) {
    Pilot pilot;
    std::vector<Track> tracks = {seen(SightKind::enemy, {4.5f, 0, 8}, {}, 1)};
    Vec3 target = pilot.plan(kShip, tracks, false, kField).target;
    EXPECT_NEAR(target.x, 4.5f, 0.01f);
}

TEST(Pilot, FliesThroughACrystalWithinReach) {
    Pilot pilot;
    std::vector<Track> tracks = {seen(SightKind::loot, {-3, 0, -8}, {0, 0, -3})};
    Vec3 target = pilot.plan(kShip, tracks, false, kField).target;
    // The crystal drifts down at 3 units a second, so z = -8.9 is where it will be after 0.3 s.
    // The target only has to pass within 1.6 units of that point.
    EXPECT_LT(std::hypot(target.x + 3, target.z + 8.9f), 1.6f);
}

TEST(Pilot, OnlyWhatComesTowardTheShipIsAThreat) {
    std::vector<Track> tracks = {
        seen(SightKind::bullet, {0, 0, -9}, {0, 0, 40}, 0.2f, 1),   // its own bolt, flying off
        seen(SightKind::bullet, {2, 0, 0}, {}, 1.5f, 2),            // its own blast, standing
        seen(SightKind::bullet, {3, 0, 2}, {-3, 0, -12}, 0.2f, 3),  // an enemy's, on its way
        seen(SightKind::loot, {0, 0, -8}, {0, 0, -3}, 0.3f, 4),
        seen(SightKind::enemy, {0, 0, 4}, {0, 0, -2}, 1, 5),
    };
    // Bullet 3 is at (3 - 3, 2 - 12) = (0, -10) after one second, exactly on the ship. The loot
    // comes closer too but is no threat, and the enemy counts although it is slow. The result
    // keeps the order of the input, which the index checks below rely on.
    std::vector<Track> threats = threats_to(kShip, tracks);
    ASSERT_EQ(threats.size(), 2u);
    EXPECT_EQ(threats[0].sighting.id.index, 3u);
    EXPECT_EQ(threats[1].sighting.id.index, 5u);
}

TEST(Pilot, LeadsAMovingTargetAndPrefersTheNearer) {
    std::vector<Track> tracks = {seen(SightKind::enemy, {-6, 0, 14}, {}, 1, 1),
                                 seen(SightKind::enemy, {1, 0, 10}, {4, 0, 0}, 1, 2)};
    // The second enemy is nearer, 20 units ahead. At a speed of 40 a shot needs half a second, in
    // which the enemy moves 2 units sideways, so the aim is x = 3.
    EXPECT_FLOAT_EQ(*aim_for(kShip, tracks), 1 + 4 * 20.0f / 40);
    EXPECT_FALSE(aim_for(kShip, {seen(SightKind::enemy, {0, 0, -12}, {})}).has_value()) << "behind the ship";
}

TEST(Pilot, ChoosesTheWeaponBySituation) {
    // Two enemies call for the bolt and six for the sphere; the exact limit between them is left
    // open. With the same two enemies, the flag alone turns the answer into the laser.
    std::vector<Track> few(2, seen(SightKind::enemy, {0, 0, 8}, {}));
    std::vector<Track> crowd(6, seen(SightKind::enemy, {0, 0, 8}, {}));
    EXPECT_EQ(weapon_for(few, false), WeaponChoice::bolt);
    EXPECT_EQ(weapon_for(crowd, false), WeaponChoice::sphere);
    EXPECT_EQ(weapon_for(few, true), WeaponChoice::laser);
}

TEST(MotionTracker, ReadsVelocityOffTwoLooks) {
    MotionTracker tracker;
    ScreenView view;
    view.sightings = {{Handle{7, 1}, SightKind::bullet, {0, 0, 5}, 0.2f, {}}};
    // A first look has nothing to compare with, so the velocity is not known yet. The second view
    // keeps the same handle, which ties both positions to one object: 1 / 0.1 = 10 along x and -2
    // / 0.1 = -20 along z.
    EXPECT_FALSE(tracker.update(view)[0].moving_known);
    view.motion_time = 0.1f;
    view.sightings[0].position = {1, 0, 3};
    Track track = tracker.update(view)[0];
    ASSERT_TRUE(track.moving_known);
    EXPECT_NEAR(track.velocity.x, 10, 1e-3);
    EXPECT_NEAR(track.velocity.z, -20, 1e-3);
}

/// A ship under a top-down camera and the three weapon buttons on the right, as the game lays them out.
class AutopilotTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject& camera = world.create_object("MainCamera");
        camera.set_tag("MainCamera");
        camera.transform().set_position({0, 30, 0});
        camera.transform().set_rotation(Quat::euler(90, 0, 0));
        camera.add_component<Camera>().orthographic_size = 16;
        mesh_.vertices = {{-0.7f, 0, -0.8f}, {0.7f, 0, -0.8f}, {0, 0, 0.8f}};
        ship = &world.create_object("Ship");
        ship->set_tag("Player");
        ship->add_component<MeshRenderer>().mesh = &mesh_;
        GameObject& canvas = world.create_object("Canvas");
        canvas.add_component<Canvas>().reference_size = {540, 960};
        for (int i = 0; i < 3; ++i) {
            GameObject& b = world.create_object("Weapon" + std::to_string(i + 1), &canvas);
            b.transform().set_local_position({478, 360.0f - 100 * static_cast<float>(i), 0});
            auto& button = b.add_component<OnScreenButton>();
            // The tests look for presses by this name through on_screen_button_down, so it has to
            // match the "Weapon1" to "Weapon3" they ask for.
            button.button_name = b.name();
            button.size = {80, 80};
        }
        world.render().screen() = {540, 960, false};
        step();
    }

    // The ship's renderer keeps a pointer to this mesh, so it is a member and not a local of
    // SetUp.
    Mesh mesh_;
    GameObject* ship = nullptr;
    Autopilot pilot{world};
};

TEST_F(AutopilotTest, PutsAFingerDownBelowTheShipAndMovesItByTheWantedShift) {
    ship->transform().set_position({2, 0, -4});
    pilot.before_frame();
    step();
    ASSERT_EQ(input().touch_count(), 1);
    EXPECT_EQ(input().touch(0).phase, TouchPhase::began);
    // The depth 30 is the camera's height, which puts the converted point on the plane y = 0 where
    // the ship flies. Taking away the ship's position (2, -4) then leaves the offset to compare.
    Vec3 finger = world.render().main_camera()->screen_to_world(
        {input().touch(0).position.x, input().touch(0).position.y, 30});
    ASSERT_NE(pilot.finger_offset(), nullptr);
    EXPECT_NEAR(finger.x - 2, pilot.finger_offset()->x, 0.05f);
    EXPECT_NEAR(finger.z + 4, pilot.finger_offset()->z, 0.05f);
    EXPECT_LT(pilot.finger_offset()->z, 0) << "the finger goes below the ship";
    pilot.before_frame();
    step();
    EXPECT_EQ(input().touch(0).phase, TouchPhase::moved) << "the ship is sent down to wait low on the screen";
}

/// Shows the boss's health bar, drawn `fill` full.
Image& show_boss_bar(World& world, float fill) {
    // The canvas is looked up by name, so SetUp must have created it first.
    GameObject& bar = world.create_object("BossHealthBar", world.find("Canvas"));
    bar.transform().set_local_position({270, 830, 0});
    Image& image = bar.add_component<Image>();
    image.raycast_target = false;
    image.set_fill_amount(fill);
    return image;
}

TEST_F(AutopilotTest, TakesTheLaserToABossAndKeepsItWhileTheBarFalls) {
    Image& bar = show_boss_bar(world, 1);
    std::vector<std::string> taps;
    // 900 frames make 15 s. The bar loses 0.0005 * 60 = 0.03 a second and ends near 0.55, so it
    // never runs empty during the test.
    for (int i = 0; i < 60 * 15; ++i) {
        pilot.before_frame();
        step(1, 1 / 60.0f);
        bar.set_fill_amount(bar.fill_amount() - 0.0005f);  // 3 % a second
        for (const char* name : {"Weapon1", "Weapon2", "Weapon3"})
            if (world.ui().on_screen_button_down(name)) taps.push_back(name);
    }
    // A single entry means one press in the whole run: the pilot neither taps the laser again nor
    // leaves it.
    EXPECT_EQ(taps, std::vector<std::string>{"Weapon3"});
}

TEST_F(AutopilotTest, GoesBackToTheBoltWhenTheLaserHardlyMovesTheBossBar) {
    show_boss_bar(world, 1);
    std::vector<std::string> taps;
    for (int i = 0; i < 60 * 15; ++i) {
        pilot.before_frame();
        step(1, 1 / 60.0f);
        for (const char* name : {"Weapon1", "Weapon2", "Weapon3"})
            if (world.ui().on_screen_button_down(name)) taps.push_back(name);
    }
    // The bar stays full here, so the laser shows no effect. Exactly two entries also prove that
    // the pilot does not swing back to the laser within the 15 s.
    EXPECT_EQ(taps, (std::vector<std::string>{"Weapon3", "Weapon1"}));
}

}  // namespace
}  // namespace astral
