/*
 * Runs a player ship through spawning, steering, damage, experience, death and respawn, and reads
 * the results from the ship, the HUD texts, the log and the objects in the world. Tests change
 * shipSettings first and then call spawn_ship, so the new ship starts with those values. Table
 * tests destroy the ship and run a step after each case, which keeps cases apart. A second fixture
 * adds touch mode and turns points of the play plane into finger positions, to check when and how
 * fast a touch moves the ship.
 */
#include "player/player_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"
#include "player/powerup.h"
#include "player/ship_fixture.h"

namespace astral {
namespace {

class PlayerControllerTest : public testing::ShipTest {
protected:
    void SetUp() override {
        ShipTest::SetUp();
        // The HUD has to exist before a test spawns its ship, which otherwise logs errors about
        // the missing bars.
        add_hud();
    }
    /// A GameManager whose experience crystals are worth 1, 5 and 10.
    GameManager& add_loot_manager() {
        GameManager& manager = add_game_manager();
        for (int value : {1, 5, 10}) {
            ExpCrystal& crystal = add_crystal_template<ExpCrystal>("exp" + std::to_string(value));
            crystal.experience = value;
            manager.expCrystals.push_back(crystal);
        }
        return manager;
    }
    // Sums every object tagged Powerup in the world. Each one must carry an ExpCrystal, as the
    // component is used without a null check.
    int dropped_experience() {
        int total = 0;
        for (GameObject* drop : world.find_all_with_tag("Powerup"))
            total += drop->get_component<ExpCrystal>()->experience;
        return total;
    }
    // Deals exactly the health that is left. It has no effect on an immune ship, so a test with an
    // immunity time must wait that out first.
    void kill(PlayerController& ship) { ship.applyDamage(ship.health()); }
};

TEST_F(PlayerControllerTest, SetUpFillsTheBarsAndSelectsTheBolt) {
    PlayerController& ship = spawn_ship();
    EXPECT_EQ(ship.health(), 100);
    EXPECT_EQ(ship.remainingLife(), 2);
    EXPECT_EQ(text("HealthValue").text, "100");
    EXPECT_EQ(text("HealthMax").text, "/100");
    EXPECT_EQ(text("Lives").text, "2");
    EXPECT_EQ(text("WeaponLevel").text, "1");
    EXPECT_EQ(ship.currentWeapon(), ship.weapons.Bolt.get());
    EXPECT_EQ(ship.weapons.Bolt->object().transform().parent(), &ship.transform())
        << "the copy's own weapons";
}

TEST_F(PlayerControllerTest, MissingBarsAreReportedAndTheShipWorksOn) {
    world.destroy(*world.find("HealthCircle"));
    world.destroy(*world.find("WeaponCircle"));
    // Lets the destroyed bars leave the world before the ship looks for them.
    step();
    PlayerController& ship = spawn_ship();
    EXPECT_TRUE(logged(LogLevel::error, "Can not find the health bar."));
    EXPECT_TRUE(logged(LogLevel::error, "Can not find the weapon bar."));
    ship.applyDamage(10);
    ship.addWeaponExp(10);
    EXPECT_EQ(ship.health(), 90);
    EXPECT_EQ(ship.currentWeapon()->experience, 10);
}

TEST_F(PlayerControllerTest, AxesAreScaledToUnitLength) {
    struct Case {
        float h, v;
        Vec3 velocity;
    };
    // Only input longer than 1 is shortened: {1, 1} has length 1.41 and gives 10 / 1.41 = 7.07 on
    // each axis, while {0.5, 0} keeps its length and gives 5.
    const float diagonal = 10 / std::sqrt(2.0f);
    const Case cases[] = {
        {1, 1, {diagonal, 0, diagonal}}, {0.5f, 0, {5, 0, 0}}, {0, -1, {0, 0, -10}}, {0, 0, {}}};
    PlayerController& ship = spawn_ship();
    for (const Case& c : cases) {
        input().set_axis("Horizontal", c.h);
        input().set_axis("Vertical", c.v);
        step();
        Vec3 velocity = body(ship).velocity();
        EXPECT_NEAR(velocity.x, c.velocity.x, 1e-4f) << c.h << "," << c.v;
        EXPECT_NEAR(velocity.z, c.velocity.z, 1e-4f) << c.h << "," << c.v;
    }
}

TEST_F(PlayerControllerTest, BoundariesHoldThePositionWhileTheVelocityStillBanksTheShip) {
    PlayerController& ship = spawn_ship();
    input().set_axis("Horizontal", 1);
    input().set_axis("Vertical", -1);
    // At about 7 units a second the ship would travel some 21 units on each axis, well past the
    // limits at 5 and -8.
    run_for(3);
    EXPECT_EQ(ship.transform().position(), (Vec3{5, 0, -8}));
    EXPECT_NEAR(body(ship).velocity().x, 10 / std::sqrt(2.0f), 1e-4f) << "the velocity is not clamped";
    // The bank follows the sideways velocity, 20 degrees at full speed 10. Here 7.07 gives 14.14
    // degrees, read as 345.86 because Euler angles wrap at 360.
    EXPECT_NEAR(ship.transform().euler_angles().z, 360 - 20 / std::sqrt(2.0f), 1e-3f) << "banked right";

    input().set_axis("Horizontal", -1);
    input().set_axis("Vertical", 0);
    run_for(3);
    EXPECT_EQ(ship.transform().position(), (Vec3{-5, 0, -8}));
    EXPECT_NEAR(ship.transform().euler_angles().z, 20, 1e-3f) << "banked left";
}

TEST_F(PlayerControllerTest, ImmunityLastsWholeBlinkCycles) {
    struct Case {
        float duration;
        float interval;
        int cycles;
        float seconds;
    };
    // Without an interval the cycles would never add up: immune for the duration, without blinking.
    const Case cases[] = {{1, 0.25f, 2, 1}, {1.1f, 0.25f, 3, 1.5f}, {0, 0.25f, 0, 0}, {1, 0, 0, 1}};
    const float frame = 1.0f / 64;  // divides the blink interval exactly
    for (const Case& c : cases) {
        shipSettings.immuneDuration = c.duration;
        shipSettings.immuneBlinkInterval = c.interval;
        PlayerController& ship = spawn_ship();
        const float began = world.time();
        int hides = 0;
        bool wasVisible = visible(ship);
        // A ship that is already hidden right after spawning has begun its first cycle, which the
        // loop below could not see as a change.
        hides += wasVisible ? 0 : 1;
        float ended = began;
        while (ship.isImmune()) {
            step(1, frame);
            if (wasVisible && !visible(ship)) ++hides;
            wasVisible = visible(ship);
            // Taken after each step, so it ends as the time of the first frame without immunity.
            // With duration 0 the loop does not run and the difference stays 0.
            ended = world.time();
        }
        EXPECT_EQ(hides, c.cycles) << c.duration;
        EXPECT_NEAR(ended - began, c.seconds, 1e-4f) << c.duration;
        EXPECT_TRUE(visible(ship));
        EXPECT_TRUE(ship.objEngine->active_self()) << "the flame blinks with the ship";
        world.destroy(ship.object());
        step();
    }
}

TEST_F(PlayerControllerTest, DamageWhileImmuneChangesNothing) {
    shipSettings.immuneDuration = 1;
    PlayerController& ship = spawn_ship();
    // A marker that the ship would overwrite if it refreshed the bar, which shows that a refused
    // hit doesn't even touch the HUD.
    text("HealthValue").text = "untouched";
    ship.applyDamage(30);
    EXPECT_EQ(ship.health(), 100);
    EXPECT_EQ(text("HealthValue").text, "untouched");
    run_for(1.1f);
    ship.applyDamage(30);
    EXPECT_EQ(ship.health(), 70);
    EXPECT_EQ(text("HealthValue").text, "70");
}

TEST_F(PlayerControllerTest, HealingArmourAndExperienceAtTheTopLevel) {
    struct Case {
        const char* name;
        int health;
        float rateExpToHp;
        void (*gain)(PlayerController&);
        int expectedHealth;
        int expectedMax;
    };
    // At the top level experience turns into health, with the fraction cut off: 5 at 0.5 is 2.5
    // and heals 2, 5 at 0.1 is 0.5 and heals nothing. Armour adds its 20 to both the maximum and
    // the health.
    const Case cases[] = {
        {"healing 0", 50, 0, [](PlayerController& s) { s.applyHealing(0); }, 50, 100},
        {"negative healing", 50, 0, [](PlayerController& s) { s.applyHealing(-10); }, 50, 100},
        {"healing stops at the maximum", 90, 0, [](PlayerController& s) { s.applyHealing(30); }, 100, 100},
        {"armour raises the maximum and heals", 50, 0, [](PlayerController& s) { s.addArmor(20); }, 70, 120},
        {"top level: 5 experience at 0.5", 50, 0.5f, [](PlayerController& s) { s.addWeaponExp(5); }, 52, 100},
        {"top level: 5 experience at 0.1", 50, 0.1f, [](PlayerController& s) { s.addWeaponExp(5); }, 50, 100},
    };
    for (const Case& c : cases) {
        PlayerController& ship = spawn_ship();
        ship.rateExpToHp = c.rateExpToHp;
        ship.currentWeapon()->level = 5;
        // Brings a new ship from its 100 health down to the case's starting value.
        ship.applyDamage(100 - c.health);
        // Drops the messages from spawning and damage, so the check for an empty log covers the
        // gain alone.
        world.log().clear();
        c.gain(ship);
        EXPECT_EQ(ship.health(), c.expectedHealth) << c.name;
        EXPECT_EQ(ship.maxHealth, c.expectedMax) << c.name;
        EXPECT_EQ(text("HealthValue").text, std::to_string(c.expectedHealth)) << c.name;
        EXPECT_TRUE(world_log().lines().empty()) << c.name;
        world.destroy(ship.object());
        step();
    }
}

TEST_F(PlayerControllerTest, ExperienceLevelsTheCurrentWeaponAndMovesItsBar) {
    PlayerController& ship = spawn_ship();
    ship.addWeaponExp(50);
    step();
    EXPECT_EQ(ship.weapons.Bolt->experience, 50);
    EXPECT_FLOAT_EQ(world.find("WeaponCircleBehind")->get_component<Image>()->fill_amount(), 0.5f);
    // 50 + 60 = 110 passes the 100 needed for level 2. The surplus of 10 is then measured against
    // the 300 needed for level 3.
    ship.addWeaponExp(60);
    EXPECT_EQ(ship.weapons.Bolt->level, 2);
    EXPECT_EQ(text("WeaponLevel").text, "2");
    EXPECT_FLOAT_EQ(world.find("WeaponCircleFront")->get_component<Image>()->fill_amount(), 10.0f / 300)
        << "a level gain shows the new level's progress at once";
}

TEST_F(PlayerControllerTest, DeathDropsPartOfTheExperienceAndParksTheShip) {
    add_loot_manager();
    PlayerController& ship = spawn_ship();
    // Moved off the origin before the kill, because the crystals must scatter around the place of
    // death and not around the place where the ship is parked.
    ship.transform().set_position({2, 0, 3});
    PlayerWeapon& bolt = *ship.weapons.Bolt;
    bolt.level = 3;
    bolt.experience = 250;
    kill(ship);

    EXPECT_EQ(bolt.level, 3);
    EXPECT_EQ(bolt.experience, 0);
    // The weapon loses all 250 points of progress, but only 75 of them, 30 percent, come back as
    // crystals.
    EXPECT_EQ(dropped_experience(), 75);
    for (GameObject* drop : world.find_all_with_tag("Powerup")) {
        // The small addition allows for rounding in the distance of a crystal that lands right on
        // the edge.
        EXPECT_LE(distance(drop->transform().position(), {2, 0, 3}), 2.0f + 1e-5f) << "half width 1 + 1";
    }
    EXPECT_TRUE(logged(LogLevel::error, "Can't find the PopupTextManager."));
    EXPECT_EQ(ship.transform().position(), (Vec3{0, 10, 0}));
    EXPECT_FALSE(visible(ship));
    EXPECT_FALSE(ship.objEngine->active_self());
    EXPECT_FALSE(ship.get_component<Collider>()->enabled());
    EXPECT_EQ(text("HealthValue").text, "0") << "the bar shows the fatal hit after the death handling";
    EXPECT_FALSE(ship.object().marked_for_destroy()) << "the ship is kept for its respawn";
}

TEST_F(PlayerControllerTest, DeathAtTheTopLevelLosesNothing) {
    add_loot_manager();
    PlayerController& ship = spawn_ship();
    ship.weapons.Bolt->level = 5;
    ship.weapons.Bolt->experience = 1000;
    kill(ship);
    EXPECT_EQ(ship.weapons.Bolt->experience, 1000);
    EXPECT_EQ(dropped_experience(), 0);
    // No popup manager exists in this test, so the missing error shows that the death did not ask
    // for a text at all.
    EXPECT_FALSE(logged(LogLevel::error, "Can't find the PopupTextManager.")) << "no text to show";
}

TEST_F(PlayerControllerTest, WithoutAGameManagerTheDeathIsReportedAndTheShipStillRespawns) {
    PlayerController& ship = spawn_ship();
    // Gives the death some experience to drop, so that the drop needs the manager as well.
    ship.weapons.Bolt->experience = 50;
    kill(ship);
    size_t reports = 0;
    for (const LogLine& line : world_log().lines())
        reports += line.text == "Can't find the GameManager." ? 1 : 0;
    EXPECT_EQ(reports, 2u) << "once for the drop, once for the death";
    // The respawn comes about a second after the death. The wait runs slightly past it, and the
    // ship is back at the origin.
    run_for(1.1f);
    EXPECT_EQ(ship.transform().position(), Vec3::zero());
}

TEST_F(PlayerControllerTest, LivesDecideBetweenRespawnAndTheEnd) {
    struct Case {
        int initialLife;
        int respawns;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}}) {
        add_loot_manager();
        shipSettings.initialLife = c.initialLife;
        PlayerController& ship = spawn_ship();
        int respawns = 0;
        // Two deaths are tried in both cases. With no spare life the first is final; with one, the
        // first leads to a respawn and the second is final.
        for (int death = 0; death < 2; ++death) {
            // Away from the origin, so that finding the ship there later can only come from a
            // respawn.
            ship.transform().set_position({3, 0, 3});
            kill(ship);
            run_for(1.1f);
            if (ship.transform().position() != Vec3::zero()) break;
            ++respawns;
            EXPECT_EQ(ship.health(), 100);
            EXPECT_EQ(text("HealthValue").text, "100");
            EXPECT_TRUE(visible(ship));
            EXPECT_TRUE(ship.get_component<Collider>()->enabled());
        }
        EXPECT_EQ(respawns, c.respawns) << c.initialLife;
        EXPECT_EQ(ship.remainingLife(), 0);
        EXPECT_EQ(text("Lives").text, "0");
        EXPECT_EQ(ship.transform().position(), (Vec3{0, 10, 0})) << "the last death leaves the ship parked";
        // Each case adds its own manager, so this one has to go before the next round.
        world.destroy(*world.find("GameManager"));
        world.destroy(ship.object());
        step();
    }
}

TEST_F(PlayerControllerTest, ARespawnedShipIsImmuneAndBlinks) {
    shipSettings.immuneDuration = 1;
    PlayerController& ship = spawn_ship();
    // Waits out the immunity of the first spawn, during which the kill below would do nothing.
    run_for(1.1f);
    ASSERT_FALSE(ship.isImmune());
    kill(ship);
    EXPECT_EQ(ship.remainingLife(), 1) << "a life is taken when the respawn begins";
    // Stops just after the respawn, when the new immunity has begun and the ship is in the hidden
    // half of a blink.
    run_for(1.02f);
    EXPECT_TRUE(ship.isImmune());
    EXPECT_FALSE(visible(ship));
    run_for(1.1f);
    EXPECT_FALSE(ship.isImmune());
    EXPECT_TRUE(visible(ship));
}

TEST_F(PlayerControllerTest, ASwitchedWeaponWaitsForTheGlobalCooldown) {
    shipSettings.weapons.Sphere->bullet = add_template("SphereShot");
    PlayerController& ship = spawn_ship();
    run_for(0.2f);
    input().press("Weapon2");
    input().press("Fire1");
    step();
    EXPECT_EQ(ship.currentWeapon(), ship.weapons.Sphere.get());
    // The loop that follows gives up 2 s after this moment, so a shot that never comes fails the
    // test rather than hanging it.
    const float switched = world.time();
    while (copies_named("SphereShot").empty() && world.time() < switched + 2) step();
    EXPECT_NEAR(world.time() - switched, 0.52f, 1e-4f) << "the first frame after the cooldown";

    input().release("Weapon2");
    input().release("Fire1");
    // Runs a frame with the buttons up, so the press below counts as a new one.
    step();
    float nextFire = ship.weapons.Sphere->NextFire;
    input().press("Weapon2");
    step();
    EXPECT_EQ(ship.weapons.Sphere->NextFire, nextFire) << "reselecting the current weapon sets no cooldown";
}

TEST_F(PlayerControllerTest, TheDeathShowsTheShareOfExperienceLost) {
    add_loot_manager();
    add_popup_manager();
    struct Case {
        float proportion;
        const char* text;
    };
    for (const Case c : {Case{0.3f, "LOSE 30% EXP"}, Case{0.125f, "LOSE 12.5% EXP"}}) {
        shipSettings.proportionExpDrop = c.proportion;
        PlayerController& ship = spawn_ship();
        ship.weapons.Bolt->experience = 80;
        kill(ship);
        // Stops the test here if no text appeared, because back() on an empty vector is undefined.
        ASSERT_FALSE(popups().empty());
        EXPECT_EQ(popups().back(), c.text);
        world.destroy(ship.object());
        step();
    }
    EXPECT_FALSE(logged(LogLevel::error, "Can't find the PopupTextManager."));
}

TEST_F(PlayerControllerTest, TouchModeFiresEveryFrameWhateverTheHealth) {
    struct Case {
        const char* name;
        bool touchMode;
        bool fireHeld;
        bool dead;
        size_t shots;
    };
    const Case cases[] = {
        {"touch, alive", true, false, false, 5},
        {"touch, dead and parked", true, false, true, 5},
        {"desktop, no button", false, false, false, 0},
        {"desktop, button held", false, true, false, 5},
        {"desktop, button held while dead", false, true, true, 0},
    };
    shipSettings.weapons.Bolt->bullet = add_template("BoltShot");
    for (const Case& c : cases) {
        GameManager& manager = add_game_manager(c.touchMode);
        PlayerController& ship = spawn_ship();
        if (c.dead) kill(ship);
        if (c.fireHeld) input().press("Fire1");
        step();
        // Clears the shots of the first frame, so only those of the next five are counted. These
        // few frames also end long before the respawn about a second after a death.
        for (GameObject* shot : copies_named("BoltShot")) world.destroy(*shot);
        step(5);
        EXPECT_EQ(copies_named("BoltShot").size(), c.shots) << c.name;
        input().release("Fire1");
        world.destroy(manager.object());
        world.destroy(ship.object());
        step();
    }
}

/// The ship in touch mode, under a camera looking straight down at the play plane.
class TouchSteeringTest : public PlayerControllerTest {
protected:
    void SetUp() override {
        PlayerControllerTest::SetUp();
        add_game_manager(true);
        add_popup_manager();
    }
    // Gives the pixel at which the main camera sees a world point; the depth is dropped. It needs
    // a main camera in the world.
    Vec2 screen_at(Vec3 point) {
        Vec3 screen = world.render().main_camera()->world_to_screen(point);
        return {screen.x, screen.y};
    }
    static void expect_near(Vec3 actual, Vec3 expected, const std::string& what) {
        EXPECT_NEAR(distance(actual, expected), 0, 1e-3f) << what;
    }
    /// An on-screen button 120 pixels square, centred on `centre`, on the canvas.
    OnScreenButton& add_on_screen_button(const std::string& name, Vec2 centre) {
        GameObject& button = world.create_object(name + "Button", world.find("Canvas"));
        // The centre is in screen pixels, as screen_at returns it, and so matches the touch
        // positions directly.
        button.transform().set_position({centre.x, centre.y, 0});
        OnScreenButton& control = button.add_component<OnScreenButton>();
        // The button is asked for by this name, not by the object's name, which carries the added
        // "Button".
        control.button_name = name;
        control.size = {120, 120};
        return control;
    }
};

TEST_F(TouchSteeringTest, TheShipKeepsTheOffsetItHadWhenTheTouchBegan) {
    PlayerController& ship = spawn_ship();
    input().touch_down(0, screen_at({3, 0, 2}));
    step();
    expect_near(body(ship).velocity(), {}, "the first frame of a touch does not move the ship");
    expect_near(ship.transform().position(), {}, "the first frame of a touch does not move the ship");

    // The touch began at {3, 0, 2} with the ship at the origin, an offset of {-3, 0, -2}. With the
    // finger at {5, 0, -1} the ship belongs at {2, 0, -3}.
    input().touch_move(0, screen_at({5, 0, -1}));
    run_for(2);
    expect_near(ship.transform().position(), {2, 0, -3}, "the finger's move, not the finger's place");

    input().touch_up(0);
    // Lets the ship see frames without a touch, so that the next touch down starts a new offset.
    step(2);
    input().touch_down(0, screen_at({-4, 0, 6}));
    run_for(1);
    expect_near(ship.transform().position(), {2, 0, -3}, "a new touch takes a new offset");

    // The second finger goes down while the first still holds an offset of {6, 0, -9}. Had the
    // second taken that over, its move to {1, 0, -5} would pull the ship toward {7, 0, -14}.
    input().touch_down(1, screen_at({0, 0, -5}));
    step();
    input().touch_up(0);
    step(2);
    input().touch_move(1, screen_at({1, 0, -5}));
    run_for(0.5f);
    expect_near(ship.transform().position(), {2, 0, -3},
                "a second finger does not steer with the first's offset");
}

TEST_F(TouchSteeringTest, TheSpeedGrowsWithTheDistanceUpToOneUnit) {
    struct Case {
        Vec3 move;
        Vec3 velocity;
    };
    // Speed is 10 times the distance, with the distance capped at 1. {0.3, -0.4} is 0.5 long and
    // gives speed 5, so {3, -4}; {-3, 4} is 5 long but still gives speed 10, so {-6, 8}.
    const Case cases[] = {
        {{0.5f, 0, 0}, {5, 0, 0}}, {{0.3f, 0, -0.4f}, {3, 0, -4}}, {{1, 0, 0}, {10, 0, 0}},
        {{-3, 0, 4}, {-6, 0, 8}},  {{0, 0, -2}, {0, 0, -10}},
    };
    PlayerController& ship = spawn_ship();
    const Vec3 finger{1, 0, 1};
    for (const Case& c : cases) {
        // Each touch takes its offset from where the ship is now, so the drift left by earlier
        // cases doesn't matter.
        input().touch_down(0, screen_at(finger));
        step();
        input().touch_move(0, screen_at(finger + c.move));
        // A single frame, so the velocity is read while the ship still has the whole distance to
        // go.
        step();
        std::ostringstream name;
        name << "moved " << c.move.x << "," << c.move.z;
        expect_near(body(ship).velocity(), c.velocity, name.str());
        input().touch_up(0);
        step(2);
    }
}

TEST_F(TouchSteeringTest, AFingerOnAnOnScreenButtonNeverSteers) {
    const Vec2 onButton = screen_at({4, 0, -6});
    add_on_screen_button("Weapon1", onButton);
    struct Case {
        const char* name;
        Vec2 from, to;
    };
    // In this order: the last touch slides off the button with the offset of the one before still stored.
    const Case cases[] = {
        {"on the button, moving on it", onButton, onButton + Vec2{20, -20}},
        {"from the field onto the button", screen_at({-2, 0, 3}), onButton},
        {"from the button into the field", onButton, screen_at({-1, 0, 1})},
    };
    PlayerController& ship = spawn_ship();
    for (const Case& c : cases) {
        const Vec3 before = ship.transform().position();
        input().touch_down(0, c.from);
        step();
        input().touch_move(0, c.to);
        step(5);
        expect_near(body(ship).velocity(), {}, c.name);
        expect_near(ship.transform().position(), before, c.name);
        input().touch_up(0);
        step(2);
    }
}

TEST_F(TouchSteeringTest, OnlyTheCentreOfAnOnScreenButtonPressesItItsRimSteers) {
    const Vec2 centre = screen_at({4, 0, -6});
    add_on_screen_button("Weapon2", centre).press_radius = 0.6f;  // a disc of 36 pixels about the centre
    struct Case {
        const char* name;
        Vec2 from, to;  ///< pixels from the button's centre
        bool presses, steers;
    };
    // Distance from the centre decides a press, not the button's square: the corner at {-55, 55}
    // lies within the 60 pixel half width but 78 pixels out, beyond the disc of 36. A finger that
    // slides from the rim into the disc neither presses nor steers.
    const Case cases[] = {
        {"centre, held", {0, 0}, {10, -10}, true, false},
        {"just inside the disc", {0, 35}, {0, 30}, true, false},
        {"rim", {45, 0}, {45, -40}, false, true},
        {"corner", {-55, 55}, {-40, 80}, false, true},
        {"outside the button", {90, 0}, {90, 60}, false, true},
        {"from the rim onto the centre", {0, -50}, {0, 0}, false, false},
        {"from the centre off the button", {0, 0}, {100, 100}, true, false},
    };
    PlayerController& ship = spawn_ship();
    for (const Case& c : cases) {
        input().touch_down(0, centre + c.from);
        step();
        // Read before the finger moves, so the press depends on where the touch began; the
        // steering is read after the move.
        EXPECT_EQ(world.ui().on_screen_button_down("Weapon2"), c.presses) << c.name;
        input().touch_move(0, centre + c.to);
        step();
        EXPECT_EQ(body(ship).velocity().sqr_length() > 0, c.steers) << c.name;
        input().touch_up(0);
        step(2);
    }
}

}  // namespace
}  // namespace astral
