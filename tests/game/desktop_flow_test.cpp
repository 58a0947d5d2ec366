// What a keyboard or pad player meets on the game's own content: steering by keys, pausing when the window is
// left, Escape going back, the focus in menus, the screens after a game, an ad that takes all input, the
// options kept between runs.

#include <gtest/gtest.h>

#include <string>

#include "bosses/boss.h"
#include "content_flow_fixture.h"
#include "ads/house_ads.h"
#include "engine/ads/house_ad_panel.h"
#include "game/wave.h"
#include "player/bolt_weapon.h"
#include "player/laser_weapon.h"
#include "player/sphere_weapon.h"
#include "presentation/audio_manager.h"
#include "presentation/popup_text.h"

namespace astral {
namespace {

// Each test begins on the main menu: SetUp of the base class has loaded the content, run one frame
// and found the manager. start_game() goes from there to a flying ship, by the key a player would
// use.
class DesktopFlowTest : public testing::ContentFlowTest {
protected:
    void start_game() {
        tap("Submit");
        // A failed ASSERT returns from this helper only. The failure is recorded here, but the
        // calling test runs on.
        ASSERT_NE(manager->currentPlayer(), nullptr);
    }
    Vec3 ship_at() { return manager->currentPlayer()->transform().position(); }
    int bullets() { return static_cast<int>(world.find_all_with_tag("Bullet").size()); }
    int ship_count() { return static_cast<int>(world.find_all_with_tag("Player").size()); }
};

TEST_F(DesktopFlowTest, KeysSteerTheShipAtItsSpeedWhileItFiresByItself) {
    struct Case {
        float horizontal, vertical;
        int dx, dz;  ///< the sign of the move expected on X and Z
    };
    const Case cases[] = {{1, 0, 1, 0}, {-1, 0, -1, 0}, {0, 1, 0, 1}, {0, -1, 0, -1}, {1, 1, 1, 1}};
    start_game();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.horizontal) + ", " + std::to_string(c.vertical));
        // Back to the origin, so that the way covered in earlier cases cannot bring the ship to a
        // boundary and cut this move short.
        manager->currentPlayer()->transform().set_position({0, 0, 0});
        input().set_axis("Horizontal", c.horizontal);
        input().set_axis("Vertical", c.vertical);
        // One frame with the axes held before the position is read keeps the frame that first sees
        // them out of the measured 0.2 seconds.
        step();
        const Vec3 from = ship_at();
        run_for(0.2f);
        const Vec3 moved = ship_at() - from;
        const float speed = ship().moveSpeed;
        // The tolerance is 15% of the way expected, 0.03 against 0.2. A diagonal that simply added
        // both axes at full speed would cover about 0.28 times the speed and fail.
        EXPECT_NEAR(moved.length(), speed * 0.2f, speed * 0.03f) << "the ship's own speed, diagonals too";
        // A move of up to 0.01 counts as none, so rounding on the axis that is not steered does
        // not read as a direction.
        EXPECT_EQ(moved.x > 0.01f ? 1 : moved.x < -0.01f ? -1 : 0, c.dx);
        EXPECT_EQ(moved.z > 0.01f ? 1 : moved.z < -0.01f ? -1 : 0, c.dz);
        input().set_axis("Horizontal", 0);
        input().set_axis("Vertical", 0);
        step();
    }
    EXPECT_GT(bullets(), 0) << "the weapon fires by itself, as in touch mode";
    input().set_axis("Horizontal", 1);
    // Five seconds of full right are enough to reach the edge, where the position has to equal the
    // maximum and not pass it.
    run_for(5);
    EXPECT_FLOAT_EQ(ship_at().x, ship().boundaryX.max) << "keys keep to the ship's boundaries";
    EXPECT_LT(manager->currentPlayer()->transform().euler_angles().z, 360.0f);
    EXPECT_NE(manager->currentPlayer()->transform().euler_angles().z, 0.0f)
        << "and bank as touch steering does";
}

TEST_F(DesktopFlowTest, TheLastUsedOfTouchAndKeysSteers) {
    start_game();
    input().set_axis("Horizontal", 1);
    run_for(0.2f);
    input().touch_down(0, {270, 300});  // a finger down: it steers from now on, the keys held or not
    step();
    // Read after the frame that saw the touch, so only what the ship does while the finger rests
    // is compared.
    const Vec3 held = ship_at();
    run_for(0.2f);
    EXPECT_NEAR(ship_at().x, held.x, 0.01f) << "a resting finger holds the ship";
    // The finger is still down and the axis was still at 1 while it held the ship. It is the
    // change to -1 that hands the steering back, not the mere fact that a key is held.
    input().set_axis("Horizontal", -1);  // the keys again
    run_for(0.2f);
    EXPECT_LT(ship_at().x, held.x - 0.5f);
}

TEST_F(DesktopFlowTest, ThePadsShouldersCycleTheWeapons) {
    start_game();
    const PlayerWeapons& w = ship().weapons;
    // The cycle as seen from the starting weapon: Sphere, Laser, Bolt. After these three steps the
    // ship holds Bolt, so one step back has to give Laser again.
    const PlayerWeapon* expected[] = {w.Sphere.get(), w.Laser.get(), w.Bolt.get()};
    for (const PlayerWeapon* weapon : expected) {
        tap("WeaponNext");
        EXPECT_EQ(ship().currentWeapon(), weapon);
    }
    tap("WeaponPrevious");
    EXPECT_EQ(ship().currentWeapon(), w.Laser.get());
}

TEST_F(DesktopFlowTest, LeavingTheWindowPausesAGameUntilThePlayerResumesIt) {
    input().focus_out();  // at the menu: nothing to pause
    step();
    EXPECT_EQ(world.time_scale(), 1);
    input().focus_in();
    start_game();
    input().focus_out();
    step();
    EXPECT_EQ(world.time_scale(), 0);
    EXPECT_TRUE(shown("Canvas/Pause"));
    input().focus_in();
    // Frames go on at a time scale of 0, so thirty of them give an unwanted resume the chance to
    // show.
    step(30);
    EXPECT_EQ(world.time_scale(), 0) << "coming back does not resume by itself";
    tap("Pause");
    EXPECT_EQ(world.time_scale(), 1);
    // The tap above resumed the game. This pauses it through the manager, so the loss of focus
    // that follows meets a game already paused; if leaving the window toggled the pause, the time
    // scale would return to 1.
    manager->TogglePause();
    input().focus_out();  // away while paused: still paused, not resumed
    step();
    EXPECT_EQ(world.time_scale(), 0);
}

TEST_F(DesktopFlowTest, EscapeGoesBackOneScreen) {
    struct Case {
        const char* button;  ///< on the main menu
        const char* screen;
    };
    const Case cases[] = {{"Canvas/Menu/HowToPlayButton", "Canvas/HowToPlay"},
                          {"Canvas/Menu/OptionsButton", "Canvas/Options"},
                          {"Canvas/Menu/HighscoresButton", "Canvas/HighscoreFromMenu"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        click(c.button);
        step();
        // Without this check, a screen that never opened would pass the test for a closed one
        // below.
        ASSERT_TRUE(shown(c.screen));
        // Cancel also has to bring the menu back for the next case, since click() refuses a button
        // that is not active.
        tap("Cancel");
        EXPECT_FALSE(shown(c.screen));
        EXPECT_TRUE(shown("Canvas/Menu"));
    }
}

TEST_F(DesktopFlowTest, AGameStartedFromTheOptionsLeavesNoMenuBehind) {
    click("Canvas/Menu/OptionsButton");
    step();
    // Submit starts a game here although the options cover the menu and no button has been chosen
    // with the keys.
    tap("Submit");
    ASSERT_NE(manager->currentPlayer(), nullptr);
    EXPECT_FALSE(shown("Canvas/Options"));
    tap("Cancel");  // what was Back on the options is now the pause of the game
    EXPECT_FALSE(shown("Canvas/Menu"));
    EXPECT_TRUE(shown("Canvas/Pause"));
}

TEST_F(DesktopFlowTest, TheKeysMoveAVisibleFocusThroughTheMenuAndEnterPressesIt) {
    EXPECT_EQ(world.ui().navigation_focus(), nullptr) << "no focus until keys are used";
    // Held for one frame and let go for the next, the axis acts like one press of an arrow key.
    // This first press only brings the focus up on StartButton; the second one moves it on.
    input().set_axis("Vertical", -1);
    step();
    input().set_axis("Vertical", 0);
    step();
    UiElement* first = world.ui().navigation_focus();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "StartButton");
    EXPECT_EQ(ship_count(), 0) << "arrows in the menu steer nothing";
    input().set_axis("Vertical", -1);
    step();
    input().set_axis("Vertical", 0);
    ASSERT_NE(world.ui().navigation_focus(), first);
    const std::string second = world.ui().navigation_focus()->object().name();
    // Submit has two uses on the menu: it starts a game when nothing has the focus, as
    // start_game() relies on, and it presses the focused button. With the focus past StartButton
    // only the press may happen, so no ship may appear.
    tap("Submit");
    EXPECT_EQ(ship_count(), 0) << "Enter pressed the focused button, not START as well";
    EXPECT_FALSE(shown("Canvas/Menu")) << second << " opened its screen";
    input().touch_down(0, {5, 5});
    step();
    EXPECT_EQ(world.ui().navigation_focus(), nullptr) << "a touch hides the focus";
}

TEST_F(DesktopFlowTest, QuitDuringAGameAsksFirst) {
    start_game();
    tap("Pause");
    // Two buttons share the name QuitButton. The one on the pause panel only opens the question;
    // the one on Canvas/QuitConfirm, clicked at the end, is what requests the quit.
    click("Canvas/Pause/QuitButton");
    step();
    EXPECT_FALSE(world.quit_requested());
    EXPECT_TRUE(shown("Canvas/QuitConfirm"));
    tap("Cancel");
    EXPECT_FALSE(shown("Canvas/QuitConfirm"));
    EXPECT_EQ(world.time_scale(), 0) << "Escape closed the question, the game stays paused";
    click("Canvas/Pause/QuitButton");
    step();
    click("Canvas/QuitConfirm/QuitButton");
    step();
    EXPECT_TRUE(world.quit_requested());
}

TEST_F(DesktopFlowTest, ThePausePanelComesOverTheScorePopups) {
    start_game();
    // The message has to be on the canvas before the pause opens, or there would be no popup for
    // the panel to cover.
    find_popup_text_manager(world)->showMessage("+50", {0, 0, 5});
    step();
    tap("Pause");
    const auto& panels = world.find("Canvas")->transform().children();
    // Gives the index of the first active child of the canvas with this name, passing over hidden
    // ones. If there is none it gives panels.size(), one past the last index, which is why the
    // popup is first checked to be below that.
    auto position = [&](const char* name) {
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i]->object().name() == name && panels[i]->object().active_self()) return i;
        return panels.size();
    };
    ASSERT_LT(position("PopupText"), panels.size());
    EXPECT_GT(position("Pause"), position("PopupText")) << "later siblings draw on top";
}

TEST_F(DesktopFlowTest, AfterGameOverNoBossCoversTheEndScreens) {
    // A reply of -1 means that the score is no highscore, so the sequence ends on the game-over
    // panel that the wait below looks for, and not on the name entry.
    server.answer("/SubmitPlayerData.php", "-1\n");
    // The first wave of the game brings a boss, so that one arrives behind the end screens.
    std::vector<Ref<Wave>>& waves = manager->galaxies.front().waves;
    // Brings the last wave to the front and moves the others back by one: {a, b, c} becomes {c, a,
    // b}. It is done before the game starts, so the galaxy is played in the new order from its
    // first wave.
    std::rotate(waves.begin(), waves.end() - 1, waves.end());
    start_game();
    manager->DoGameover();  // at once, before the galaxy's introduction has ended
    ASSERT_TRUE(step_until([&] { return shown("Canvas/Gameover"); }));
    // With no boss at this point, the one found next must have arrived while the end screen was
    // already up.
    ASSERT_EQ(world.find_component<Boss>(), nullptr);
    ASSERT_TRUE(step_until([&] { return world.find_component<Boss>() != nullptr; }, 6000))
        << "the waves go on behind the end screens";
    // A few frames for the displays that follow a boss to react before they are checked.
    step(10);
    EXPECT_FALSE(shown("Canvas/BossStatus"));
    EXPECT_FALSE(logged(LogLevel::error, "Can't find the game object of player."));
    EXPECT_EQ(world_log().count(LogLevel::error), 0u);
}

TEST_F(DesktopFlowTest, AnAdOnScreenTakesAllInputUntilItCloses) {
    HouseAdPanel& ad = build_house_ad(world, HouseAdFormat::interstitial, {"Title", "Line", {}}, 1, 0);
    step();
    tap("Submit");
    EXPECT_EQ(ship_count(), 0) << "Enter does not start a game behind the ad";
    tap("Cancel");
    EXPECT_TRUE(ad.object().active_in_hierarchy()) << "Escape closes the ad only once its close button shows";
    // More than a second has now passed since the ad was built and its close button is up, so the
    // same key that did nothing before closes it.
    run_for(1.1f);
    tap("Cancel");
    // Looked up by name, because the reference in ad must not be used once the panel has been
    // destroyed.
    EXPECT_EQ(world.find("HouseAd"), nullptr);
    tap("Submit");
    EXPECT_EQ(ship_count(), 1) << "input reaches the game again";
}

TEST_F(DesktopFlowTest, TheHighscoreScreenSaysWhenItHasNothingToShow) {
    struct Case {
        const char* reply;
        int status;
        const char* says;
    };
    // An empty table, a failed request and a table of one entry. Only the last one leaves the
    // status text empty.
    const Case cases[] = {{"", 200, "no scores yet"}, {"gone", 500, "offline"}, {"Ann\n12\n", 200, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        server.answer("/GetHighscore.php", c.reply, c.status);
        click("Canvas/Menu/HighscoresButton");
        ASSERT_TRUE(step_until([&] {
            return object("Canvas/HighscoreFromMenu/Status").get_component<Text>()->text !=
                   "loading scores\u2026";
        }));
        step(2);
        const std::string status = object("Canvas/HighscoreFromMenu/Status").get_component<Text>()->text;
        // *c.says is the first character of the text, which is 0 for an empty string. So the
        // status line must be hidden when it has nothing to say and shown otherwise.
        EXPECT_EQ(shown("Canvas/HighscoreFromMenu/Status"), *c.says != 0);
        EXPECT_EQ(status, c.says);
        const std::string first = object("Canvas/HighscoreFromMenu/Row01/Name").get_component<Text>()->text;
        EXPECT_EQ(first, *c.says ? "" : "Ann") << "no blank row with a score of 0";
        tap("Cancel");
    }
}

TEST_F(DesktopFlowTest, TheNameFieldShowsItsLimitAndOffersTheLastName) {
    // A reply of 7 counts as a highscore, so the last life lost leads to the name entry. The other
    // two answers serve what follows: sending the name and fetching the table.
    server.answer("/SubmitPlayerData.php", "7\n");
    server.answer("/SubmitHighscore.php", "OK");
    server.answer("/GetHighscore.php", "Ann\n1\n");
    start_game();
    lose_every_life();
    ASSERT_TRUE(step_until([&] { return shown("Canvas/SubmitHighscore"); }));
    input().type_text("Ann");
    step();
    // The length typed so far over the most the field takes: three letters of sixteen.
    EXPECT_EQ(object("Canvas/SubmitHighscore/Limit").get_component<Text>()->text, "3/16");
    tap("Submit");
    EXPECT_EQ(world.stored_settings().get("player.name"), "Ann");
    ASSERT_TRUE(step_until([&] { return shown("Canvas/HighscoreFromGameover"); }));

    // Emptied by hand, so the name seen when the screen opens again cannot be the text left over
    // from typing.
    manager->UiInputName->text.clear();
    manager->showSubmitHighscore();
    EXPECT_EQ(manager->UiInputName->text, "Ann") << "the last name is offered again";
}

}  // namespace
}  // namespace astral

namespace astral {
namespace {

TEST_F(DesktopFlowTest, TheVolumesAreKeptAndReadBack) {
    // Nothing here asks for the settings to be saved; the write has to follow from the change of
    // the slider itself.
    manager->AudioManager->SliderMusic->set_value(0.25f);  // the player moves the music slider
    EXPECT_EQ(world.stored_settings().get("audio.music_volume"), "0.25");

    // A second world stands for the next run. It shares no settings with the first, so the kept
    // volume is put in by hand.
    World next{WorldSettings{1, kStep}};
    next.log().set_stream(nullptr);
    // Set before the content is loaded and the first frame runs, so that it is there whenever the
    // audio manager reads it.
    next.stored_settings().set("audio.music_volume", "0.25");  // what the last run kept
    ASSERT_TRUE(testing::load_game_content(next).ok());
    next.frame(kStep);
    const AudioManager& again = *next.find_component<AudioManager>();
    EXPECT_FLOAT_EQ(again.BgmVolume, 0.25f);
    EXPECT_FLOAT_EQ(again.SliderMusic->value(), 0.25f) << "the slider shows the kept volume";
    EXPECT_FLOAT_EQ(again.SfxVolume, 0.8f) << "what was never kept keeps the scene's value";
}

}  // namespace
}  // namespace astral
