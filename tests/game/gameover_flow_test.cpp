// The end of a game on the game's own content: the ship loses its lives, the game is reported to a loopback
// server, the player types a name, the table shows; and the extra-life offer on the heads-up display.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "content_flow_fixture.h"

namespace astral {
namespace {

using testing::LoopbackServer;

constexpr AdKind kInterstitial = AdKind::interstitial;
constexpr AdKind kVideo = AdKind::rewarded_video;

class GameoverFlowTest : public testing::ContentFlowTest {
protected:
    /// A game that makes the table (id 7, the table `table`) played to its end, at the name entry.
    void play_to_the_name_entry(const std::string& table) {
        // The replies are set before the game starts, as the report goes out once the game ends.
        // The 7 is the id that must come back in the name request.
        server.answer("/SubmitPlayerData.php", "7\n");
        server.answer("/SubmitHighscore.php", "OK");
        server.answer("/GetHighscore.php", table);
        click("Canvas/Menu/StartButton");
        step();
        lose_every_life();
        // The server's reply takes a varying number of frames, so this waits for the panel instead
        // of stepping a fixed count.
        ASSERT_TRUE(step_until([&] { return shown("Canvas/SubmitHighscore"); }));
    }
};

// Typing and Submit are queued with no step between them, so both belong to the same frame. The
// typed letter has to reach the field before Submit reads it.
TEST_F(GameoverFlowTest, TheNamesLastKeyInTheFrameOfEnterIsPartOfTheName) {
    play_to_the_name_entry("A\n1234\n");
    object("Canvas/SubmitHighscore/NameField").get_component<InputField>()->text.clear();
    input().type_text("A");
    tap("Submit");
    // Request 0 is the report of the game and request 1 carries the name, so two must have arrived
    // before the body is read.
    ASSERT_TRUE(step_until([&] { return server.received().size() >= 2; }));
    EXPECT_EQ(server.received()[1].body, "id=7&name=A");
}

// Follows one game through the three requests in their order: report, name, table. It then goes
// back to the game-over panel and from there into a new game.
TEST_F(GameoverFlowTest, AGameThatMadeTheTableAsksForANameSendsItAndShowsTheTable) {
    play_to_the_name_entry("Ann LeeSmith\n1234\nBob\n5\n");
    // Read now, while the finished game's values stand, to be compared with the report and with
    // the game-over panel later.
    const int score = manager->score();
    const int galaxy = manager->stage();
    EXPECT_FALSE(shown("Canvas/Gameover"));
    auto* field = object("Canvas/SubmitHighscore/NameField").get_component<InputField>();
    EXPECT_EQ(world.ui().focused_field(), field) << "the keyboard goes to the name field";
    field->text.clear();
    // The name is tidied before it is sent: the leading spaces go, the double space becomes one,
    // the hyphen is dropped, and the remaining space is encoded as a plus, which gives
    // Ann+LeeSmith.
    input().type_text("  Ann  Lee-Smith");
    step();
    tap("Submit");
    EXPECT_FALSE(shown("Canvas/SubmitHighscore"));

    // The panel can be open before the table has arrived, so the wait also needs a text from the
    // reply. Names and scores alternate line by line, which puts Bob in the second row.
    ASSERT_TRUE(step_until([&] {
        return shown("Canvas/HighscoreFromGameover") &&
               object("Canvas/HighscoreFromGameover/Row02/Name").get_component<Text>()->text == "Bob";
    }));
    EXPECT_EQ(object("Canvas/HighscoreFromGameover/Row01/Name").get_component<Text>()->text, "Ann LeeSmith");
    EXPECT_EQ(object("Canvas/HighscoreFromGameover/Row01/Score").get_component<Text>()->text, "1234");
    EXPECT_EQ(object("Canvas/HighscoreFromGameover/Row03/Name").get_component<Text>()->text, "---")
        << "rows beyond the table keep their text";

    std::vector<LoopbackServer::Received> received = server.received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].body, "score=" + std::to_string(score) + "&stage=" + std::to_string(galaxy) +
                                    "&boltLevel=1&sphereLevel=1&laserLevel=1");
    EXPECT_EQ(received[1].body, "id=7&name=Ann+LeeSmith");
    EXPECT_EQ(received[2].path, "/GetHighscore.php");

    // The load is completed just before the panel opens, so that an interstitial is ready for it
    // to show.
    ads->finish_loads(kInterstitial);
    click("Canvas/HighscoreFromGameover/BackButton");
    step();
    EXPECT_TRUE(shown("Canvas/Gameover"));
    EXPECT_FALSE(shown("Canvas/HighscoreFromGameover"));
    EXPECT_EQ(ads->shows(kInterstitial), 1) << "the game-over panel shows the interstitial";
    EXPECT_EQ(object("Canvas/Gameover/Score").get_component<Text>()->text, std::to_string(score));
    EXPECT_EQ(object("Canvas/Gameover/Galaxy").get_component<Text>()->text,
              "Galaxy " + std::to_string(galaxy));

    tap("Submit");
    EXPECT_FALSE(shown("Canvas/Gameover"));
    EXPECT_NE(manager->currentPlayer(), nullptr) << "Submit plays again";
}

// Nothing listens on the closed port, so the report fails and no id arrives. The game must then
// skip the name entry and go straight to the game-over panel.
TEST_F(GameoverFlowTest, WithoutTheServiceTheGameoverPanelComesAtOnce) {
    world.settings().set(std::string(SCORES_URL_SETTING),
                         "http://127.0.0.1:" + std::to_string(LoopbackServer::closed_port()));
    click("Canvas/Menu/StartButton");
    step();
    lose_every_life();
    ASSERT_TRUE(step_until([&] { return shown("Canvas/Gameover"); }));
    EXPECT_FALSE(shown("Canvas/SubmitHighscore"));
    EXPECT_EQ(ads->shows(kInterstitial), 0) << "none was loaded: the panel opens all the same";
    EXPECT_EQ(ads->loads(kInterstitial), 1) << "and the one asked for at start is still loading";
}

// Walks through one complete offer: health falls low, the prompt freezes time, the video plays,
// the reward heals and the closing video lets time run again. The offer must then stay away for
// the rest of the game.
TEST_F(GameoverFlowTest, TheExtraLifeOfferStandsWhileHealthIsLowUntilAVideoWasShown) {
    start_calm_game();
    EXPECT_FALSE(shown("Canvas/Hud/ExtraLifeButton")) << "full health";
    wound_to(40);
    EXPECT_FALSE(shown("Canvas/Hud/ExtraLifeButton")) << "40 is not low yet";
    wound_to(20);
    ASSERT_TRUE(shown("Canvas/Hud/ExtraLifeButton"));

    // Without a finished load the watch button would take the path with the notice, which the next
    // test covers.
    ads->finish_loads(kVideo);
    click("Canvas/Hud/ExtraLifeButton");
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_TRUE(shown("Canvas/ExtraLife"));
    step();
    EXPECT_FALSE(shown("Canvas/Hud/ExtraLifeButton")) << "not while the prompt is open";

    click("Canvas/ExtraLife/WatchButton");
    EXPECT_FALSE(shown("Canvas/ExtraLife"));
    EXPECT_EQ(ads->shows(kVideo), 1);
    step(10);
    EXPECT_EQ(world.time_scale(), 0.0f) << "frozen while the video plays";
    // The reward and the closing of the video are separate events. Healing is checked after the
    // first, the return of time after the second.
    ads->reward_video();
    step();
    EXPECT_EQ(ship().health(), ship().maxHealth) << "healed up to the maximum";
    ads->dismiss(kVideo);
    step(2);
    EXPECT_EQ(world.time_scale(), 1.0f) << "play resumes when the video closes";

    // Health of 10 is low again, so only the video already shown can keep the offer away.
    wound_to(10);
    EXPECT_FALSE(shown("Canvas/Hud/ExtraLifeButton")) << "one video per game";
}

// No video load is ever finished here, so the watch button finds nothing to show. Each way out of
// the prompt must bring time back without healing, which leaves the health at 20 and the offer
// open for the next case.
TEST_F(GameoverFlowTest, PlayResumesWhenNoVideoIsReadyWhenDeclinedAndOnPause) {
    start_calm_game();
    wound_to(20);
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool notice;
    };
    const Case cases[] = {
        {"no video ready", [&] { click("Canvas/ExtraLife/WatchButton"); }, true},
        {"declined", [&] { click("Canvas/ExtraLife/NoThanksButton"); }, false},
        {"the pause key", [&] { tap("Pause"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click("Canvas/Hud/ExtraLifeButton");
        ASSERT_EQ(world.time_scale(), 0.0f);
        c.leave();
        step();
        EXPECT_EQ(world.time_scale(), 1.0f);
        EXPECT_FALSE(shown("Canvas/ExtraLife"));
        EXPECT_FALSE(shown("Canvas/Pause"));
        EXPECT_EQ(shown("Canvas/Hud/NoVideoNotice"), c.notice);
        EXPECT_TRUE(shown("Canvas/Hud/ExtraLifeButton")) << "no video was shown: the offer stands";
        // Long enough for the notice to go away, which also gives the next case a heads-up display
        // without it.
        run_for(3);
        EXPECT_FALSE(shown("Canvas/Hud/NoVideoNotice"));
    }
    EXPECT_EQ(ship().health(), 20);
}

// The game ends while the video is still open. Time has to run from that moment, and the late
// reward and dismissal must neither bring a ship back nor change the time scale.
TEST_F(GameoverFlowTest, ARewardAfterTheGameEndedHealsNothingAndTimeRuns) {
    start_calm_game();
    wound_to(20);
    ads->finish_loads(kVideo);
    click("Canvas/Hud/ExtraLifeButton");
    click("Canvas/ExtraLife/WatchButton");
    manager->DoGameover();
    EXPECT_EQ(world.time_scale(), 1.0f);
    ads->reward_video();
    ads->dismiss(kVideo);
    step(3);
    EXPECT_EQ(manager->currentPlayer(), nullptr);
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_FALSE(shown("Canvas/Hud/ExtraLifeButton"));
}

}  // namespace
}  // namespace astral
