/*
 * Drives GameManager through a GameScene built in code and checks its screen switching, its
 * answers to Submit, Pause and Cancel, the cleanup done by restart and the score arithmetic. The
 * table-driven tests build a fresh World for each case, let one frame run the manager's start-up,
 * bring it to a known state, apply one operation or button and compare the result. The fixture
 * tests share one world and scene per test and advance it with step(). The first frame has to come
 * before the state is arranged, because start-up itself switches panels.
 */
#include "game/game_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/input/input.h"
#include "game/game_scene_fixture.h"
#include "support/test_world.h"

namespace astral {
namespace {

using astral::testing::GameScene;
using astral::testing::kPanels;

// The same value goes into the world's settings and into the frame() calls below, so the two
// cannot drift apart.
constexpr float kFrame = 0.02f;

World make_world() {
    return World{WorldSettings{3, kFrame}};
}

// Runs an operation by its registered name instead of calling the method directly, so a missing
// registration shows up too. ASSERT_NE returns from this helper only; the calling test goes on
// with its own checks.
void invoke(GameManager& manager, std::string_view operation) {
    const Method* method = GameManager::static_type().find_method(operation);
    ASSERT_NE(method, nullptr) << operation << " is not registered for buttons";
    method->invoke(manager);
}

// Counts live ships by tag. The scene's ship template has the same tag but is not counted: the
// result is 0 until a restart creates a copy.
size_t ships(const World& world) {
    return world.find_all_with_tag("Player").size();
}

// The scene is built by member initializers, so it is complete before the first step. It must stay
// declared above the reference that is bound to it.
class GameManagerTest : public astral::testing::WorldTest {
protected:
    GameScene scene{world};
    GameManager& manager = scene.manager;

    // Takes two frames, one with the button down and one with it up, so that a later press counts
    // as a new one.
    void press(const char* button) {
        input().press(button);
        step();
        input().release(button);
        step();
    }
};

TEST_F(GameManagerTest, StartsOnTheMainMenuWithMusic) {
    // Recorded before the first step, since start-up changes the panels and the check below needs
    // their state as built.
    std::map<std::string, bool> builtShown;
    for (const auto& [name, member] : kPanels) builtShown[name] = scene.panel(name).active_self();
    step();
    EXPECT_EQ(GameManager::Instance(), &manager);
    EXPECT_TRUE(manager.IsMobile());
    const std::set<std::string> shown = {"UiMenu",
                                         "UiVirtualController",
                                         "UiMenuQuitButton",
                                         "UiPauseResumeButton",
                                         "UiPauseQuitButton",
                                         "UiGameoverQuitButton"};
    const std::set<std::string> hidden = {"UiHowToPlay",         "UiHud",    "UiGameover",
                                          "UiHighscoreFromMenu", "UiOption", "UiTutorialButton"};
    for (const auto& [name, member] : kPanels) {
        const bool before = builtShown.at(name);
        // Panels in neither set must keep the state they were built with. UiPause was built hidden
        // and is in neither set, so false is expected; UiHud was built shown but is in the hidden
        // set, so false is expected as well.
        const bool expected = shown.contains(name) || (before && !hidden.contains(name));
        EXPECT_EQ(scene.panel(name).active_self(), expected) << name;
    }
    EXPECT_TRUE(manager.enabledEnterRestart());
    EXPECT_FALSE(manager.enabledPause());
    const AudioSource& music = *scene.audio.BgmSource;
    EXPECT_EQ(music.clip, scene.audio.Clip_Bgm);
    EXPECT_TRUE(music.loop && music.is_playing());
    EXPECT_EQ(ships(world), 0u) << "no game runs until restart";
}

// One row of the screen table. Panels in neither shows nor hides must stay as they were. The two
// enterRestart values are the flag expected when the operation follows showMainMenu, which sets
// it, or showHowToPlay, which clears it. Equal values mean that the operation sets the flag
// itself; true and false mean that it leaves the flag alone.
struct SwitchCase {
    const char* operation;
    std::set<std::string> shows, hides;
    bool enterRestartAfterMenu, enterRestartAfterHowToPlay;
    float timeScaleBefore, timeScaleAfter;
};

// Runs 13 operations from four starting points, 52 worlds in all. Starting with the panels shown
// reveals a missing hide, starting with them hidden reveals a missing show, and both reveal a
// change to a panel outside the row.
TEST(GameManagerScreens, EachOperationSwitchesExactlyItsPanels) {
    const std::set<std::string> menuHides = {"UiHowToPlay", "UiHud", "UiGameover", "UiHighscoreFromMenu",
                                             "UiOption"};
    // TogglePause has two rows because it goes by the time scale, not by the panel: 0.5 freezes to
    // 0, and 0 resumes at 1, not at the earlier 0.5. The restart row starts at 0.5 to show that
    // restart leaves the time scale alone.
    const SwitchCase cases[] = {
        {"showMainMenu", {"UiMenu"}, menuHides, true, true, 1, 1},
        {"showHowToPlay", {"UiHowToPlay"}, {"UiMenu"}, false, false, 1, 1},
        {"showOptions", {"UiOption"}, {"UiMenu"}, true, false, 1, 1},
        // Every menu screen goes, so that none is left over the game.
        {"restart",
         {"UiHud"},
         {"UiMenu", "UiHowToPlay", "UiOption", "UiHighscoreFromMenu", "UiGameover", "UiBossStatus"},
         false,
         false,
         0.5f,
         0.5f},
        {"TogglePause", {"UiPause"}, {}, true, false, 0.5f, 0},
        {"TogglePause", {}, {"UiPause"}, true, false, 0, 1},
        {"showHighscoreFromMainmenu", {"UiHighscoreFromMenu"}, {"UiMenu"}, false, false, 1, 1},
        {"showHighscoreFromGameover", {"UiHighscoreFromGameover"}, {"UiGameover"}, false, false, 1, 1},
        {"showSubmitHighscore", {"UiSubmitHighscore"}, {}, true, false, 1, 1},
        {"showGameover", {"UiGameover"}, {"UiHighscoreFromGameover"}, true, true, 1, 1},
        {"PromptForExtraLife", {"UiExtraLife"}, {}, true, false, 0.5f, 0},
        {"ShowAds", {}, {"UiExtraLife"}, true, false, 0, 0},
        // With nothing typed no name is sent, and the table opens at once.
        {"SubmitHighscore",
         {"UiHighscoreFromGameover"},
         {"UiSubmitHighscore", "UiGameover"},
         false,
         false,
         1,
         1},
    };
    for (const SwitchCase& c : cases) {
        for (bool panelsBefore : {true, false}) {
            for (bool fromMenu : {true, false}) {
                SCOPED_TRACE(std::string(c.operation) + (panelsBefore ? ", all shown" : ", all hidden") +
                             (fromMenu ? ", after the menu" : ", after how to play"));
                World world = make_world();
                world.log().set_stream(nullptr);
                GameScene scene(world);
                // Start-up opens the main menu, so it has to be over before the operation or it
                // would overwrite the panels under test.
                world.frame(kFrame);
                // Fixes the restart flag first. The panels are set afterwards because this call
                // switches some of them too.
                invoke(scene.manager, fromMenu ? "showMainMenu" : "showHowToPlay");
                for (const auto& [name, member] : kPanels) scene.panel(name).set_active(panelsBefore);
                world.set_time_scale(c.timeScaleBefore);

                // No frame follows before the checks, so the operation has to take effect within
                // the call.
                invoke(scene.manager, c.operation);

                for (const auto& [name, member] : kPanels) {
                    // For showHowToPlay with the panels shown before, UiMenu is expected off and
                    // UiHud still on; with them hidden before, UiHowToPlay alone is on.
                    bool expected = c.shows.contains(name) || (panelsBefore && !c.hides.contains(name));
                    EXPECT_EQ(scene.panel(name).active_self(), expected) << name;
                }
                EXPECT_EQ(scene.manager.enabledEnterRestart(),
                          fromMenu ? c.enterRestartAfterMenu : c.enterRestartAfterHowToPlay);
                EXPECT_EQ(world.time_scale(), c.timeScaleAfter);
            }
        }
    }
}

// One button press in one state. The enter function leads there from the main menu, where a
// started scene stands. A timeScaleAfter of 0 also means that the pause panel must be open.
struct InputCase {
    const char* state;
    std::function<void(GameScene&)> enter;
    const char* button;
    bool startsGame;
    bool clicks;
    float timeScaleAfter;
};

void play(GameScene& s) {
    s.manager.restart();
}
void pause(GameScene& s) {
    s.manager.restart();
    s.manager.TogglePause();
}
// Opens the name entry directly instead of playing a game to its end. With panelShown false the
// text sits in a field whose parent panel is hidden, and Submit must then ignore it.
void nameEntry(GameScene& s, bool panelShown, const char* name) {
    s.manager.restart();
    s.panel("UiSubmitHighscore").set_active(panelShown);
    s.manager.UiInputName->text = name;
}

TEST(GameManagerInput, SubmitPauseAndCancelInEachState) {
    auto menu = [](GameScene&) {};
    auto howToPlay = [](GameScene& s) { s.manager.showHowToPlay(); };
    auto options = [](GameScene& s) { s.manager.showOptions(); };
    auto typedName = [](GameScene& s) { nameEntry(s, true, "Ann"); };
    auto emptyName = [](GameScene& s) { nameEntry(s, true, ""); };
    auto hiddenName = [](GameScene& s) { nameEntry(s, false, "Ann"); };
    const InputCase cases[] = {
        {"main menu", menu, "Submit", true, true, 1},
        {"main menu", menu, "Pause", false, false, 1},
        {"main menu", menu, "Cancel", false, false, 1},
        {"how to play", howToPlay, "Submit", false, false, 1},
        {"options", options, "Submit", true, true, 1},
        {"playing", play, "Submit", false, false, 1},
        {"playing", play, "Pause", false, false, 0},
        {"playing", play, "Cancel", false, false, 0},
        {"paused", pause, "Pause", false, false, 1},
        {"paused", pause, "Cancel", false, false, 1},
        {"paused", pause, "Submit", false, false, 0},
        {"name entry with a name", typedName, "Submit", false, true, 1},
        {"name entry with an empty name", emptyName, "Submit", false, false, 1},
        {"name field hidden", hiddenName, "Submit", false, false, 1},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(std::string(c.state) + ", " + c.button);
        World world = make_world();
        world.log().set_stream(nullptr);
        GameScene scene(world);
        world.frame(kFrame);
        c.enter(scene);
        // Taken after entering the state, since a state with a running game already has its ship.
        // From the menu Submit takes the count from 0 to 1; while playing it stays at 1.
        const size_t shipsBefore = ships(world);

        // The button is not released: one frame is enough for the reaction, and the world is
        // dropped after the checks.
        world.input().press(c.button);
        world.frame(kFrame);

        EXPECT_EQ(ships(world), shipsBefore + (c.startsGame ? 1 : 0));
        EXPECT_EQ(scene.clicked(), c.clicks);
        EXPECT_EQ(world.time_scale(), c.timeScaleAfter);
        EXPECT_EQ(scene.panel("UiPause").active_self(), c.timeScaleAfter == 0);
        if (c.startsGame) {
            EXPECT_TRUE(scene.panel("UiHud").active_self());
            EXPECT_EQ(scene.manager.guiTextScore->text, "0");
        }
    }
}

// Options leave the restart flag set by the main menu, so Submit reaches restart from here, and it
// is restart that has to close the options panel.
TEST_F(GameManagerTest, SubmitFromTheOptionsStartsAGameAndClosesTheOptions) {
    step();
    manager.showOptions();
    press("Submit");
    EXPECT_EQ(ships(world), 1u);
    EXPECT_FALSE(scene.panel("UiOption").active_self()) << "no menu screen stays over a running game";
}

// Restart is called twice on a used game: first with a live ship, where it must change nothing,
// then with the ship destroyed, where it must clear the tagged objects and reset score, factor and
// stage.
TEST_F(GameManagerTest, RestartClearsTheLeftoversAndResetsTheGame) {
    step();
    manager.restart();
    step();
    manager.setDifficultyFactorForTest(2);
    // A factor of 2 turns 50 points into a score of 100, the value that must survive the first
    // restart below.
    manager.addScore(50);
    // Longer than the pulse's RecoverTime of 0.5, so the label is back at its normal scale and the
    // later scale check concerns the restart alone.
    run_for(0.6f);  // the score pulse is over
    for (const char* tag : {"Wave", "Enemy", "Powerup", "Asteroid", "Bullet"}) {
        world.create_object(std::string("a ") + tag).set_tag(tag);
    }
    const GameObject& keeper = world.create_object("scenery");

    manager.restart();
    step();
    EXPECT_EQ(ships(world), 1u) << "a live ship: restart does nothing";
    EXPECT_EQ(manager.score(), 100);
    for (const char* tag : {"Wave", "Enemy", "Powerup", "Asteroid", "Bullet"}) {
        EXPECT_EQ(world.find_all_with_tag(tag).size(), 1u) << tag;
    }

    // No step comes between this and the restart, so the ship is only marked at that moment. The
    // step afterwards lets the removals finish before objects are counted.
    world.destroy(*manager.currentPlayer());
    manager.restart();  // a ship marked for destruction counts as gone
    step();
    for (const char* tag : {"Wave", "Enemy", "Powerup", "Asteroid", "Bullet"}) {
        EXPECT_TRUE(world.find_all_with_tag(tag).empty()) << tag;
    }
    EXPECT_EQ(world.find("scenery"), &keeper) << "untagged objects stay";
    EXPECT_EQ(manager.score(), 0);
    EXPECT_EQ(manager.difficultyFactor(), 1.0f);
    EXPECT_EQ(manager.stage(), 1);
    EXPECT_FALSE(manager.isGameover());
    EXPECT_EQ(manager.guiTextScore->text, "0");
    EXPECT_EQ(manager.guiTextScore->transform().local_scale(), Vec3::one()) << "no pulse at a new game";
    ASSERT_EQ(ships(world), 1u);
    EXPECT_EQ(manager.currentPlayer()->transform().position(), (Vec3{0, 0, -10}))
        << "at the template's place";
}

TEST_F(GameManagerTest, ScoreIsTheFactorTimesThePointsInSinglePrecision) {
    // Adds 0.1 in single precision pass by pass, because the rounding errors of the sum matter:
    // the result is 2.3999999, not 2.4.
    float afterFourteenPasses = 1.0f;
    for (int pass = 0; pass < 14; ++pass) afterFourteenPasses += 0.1f;
    struct Case {
        float factor;
        int points, gained;
    };
    // The product is cut to a whole number. 2.3999999 x 10 stays just under 24 and gives 23, 1.1 x
    // 10 rounds to exactly 11 in single precision, and 1.3000001 x 7 = 9.1 gives 9.
    const Case cases[] = {{1.0f, 10, 10}, {1.1f, 10, 11}, {afterFourteenPasses, 10, 23}, {1.3000001f, 7, 9}};
    step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        // The score carries over from case to case, so each case is measured as a gain.
        const int before = manager.score();
        manager.setDifficultyFactorForTest(c.factor);
        manager.addScore(c.points);
        EXPECT_EQ(manager.score(), before + c.gained);
        EXPECT_EQ(manager.guiTextScore->text, std::to_string(before + c.gained));
        // No frame passes after addScore, so the pulse must set the label's scale within that
        // call.
        EXPECT_EQ(manager.guiTextScore->transform().local_scale(), (Vec3{1.5f, 1.5f, 1})) << "pulses";
    }
}

}  // namespace
}  // namespace astral
