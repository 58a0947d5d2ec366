/*
 * Runs the end of a game against a loopback server: reporting the score, choosing between the name
 * entry and the game-over panel, sending the typed name and filling the highscore tables. The
 * tests set the server's replies, call the game manager and then step the world until a panel or a
 * row changes, because a request takes several frames to finish. What the server has recorded
 * shows what was really sent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/net/loopback_server.h"
#include "game/game_manager.h"
#include "game/game_scene_fixture.h"
#include "online/heroku_database.h"
#include "online/highscore.h"
#include "online/scores_address.h"

namespace astral {
namespace {

using testing::LoopbackServer;

/// The small game scene with the highscore client on a loopback server and ten rows on each highscore screen.
class GameoverTest : public testing::HttpWorldTest {
protected:
    static constexpr int kRows = 10;

    LoopbackServer server;
    testing::GameScene scene{world};
    // Refers into scene and so has to be declared after it: members are initialised in the order
    // of their declaration.
    GameManager& manager = scene.manager;

    void SetUp() override {
        HttpWorldTest::SetUp();
        world.settings().set(std::string(SCORES_URL_SETTING), server.url());
        // The database and the rows of both screens are added before the first step(), so they are
        // in place when the scene starts.
        manager.Database = world.create_object("HerokuDatabase").add_component<HerokuDatabase>();
        add_rows(*manager.UiHighscoreFromMenu);
        add_rows(*manager.UiHighscoreFromGameover);
        step();  // start: the main menu
    }

    static void add_rows(GameObject& panel) {
        Highscore& screen = panel.add_component<Highscore>();
        for (int i = 0; i < kRows; ++i) {
            GameObject& row = panel.world().create_object("Row" + std::to_string(i + 1), &panel);
            ScoreEntry& entry = row.add_component<ScoreEntry>();
            entry.Name = panel.world().create_object("Name", &row).add_component<Text>();
            entry.Score = panel.world().create_object("Score", &row).add_component<Text>();
            // The dash marks a row that nothing has written to. Tests compare with "-|-" to tell
            // such a row from one that was filled, even if it was filled with an empty name.
            entry.Name->text = entry.Score->text = "-";
            screen.ScoreEntries.push_back(entry);
        }
    }
    /// Row texts of a highscore screen, "name|score" from the top.
    static std::vector<std::string> shown_rows(const GameObject& panel) {
        std::vector<std::string> rows;
        for (const Ref<ScoreEntry>& entry : panel.get_component<Highscore>()->ScoreEntries)
            rows.push_back(entry->Name->text + "|" + entry->Score->text);
        return rows;
    }
    bool shown(std::string_view panel) const { return scene.panel(panel).active_self(); }

    /// A game started and ended at once; steps until the game-over sequence has chosen its panel.
    void play_to_game_over() {
        manager.restart();
        step();
        manager.DoGameover();
        // Either panel ends the wait. A caller that plays more than one game hides both first, or
        // a panel left from the game before could end it at once.
        EXPECT_TRUE(step_until([&] { return shown("UiGameover") || shown("UiSubmitHighscore"); }));
    }
};

TEST_F(GameoverTest, TheServicesAnswerChoosesTheNameEntryOrTheGameoverPanel) {
    const std::string page = "<html><body>Application error</body></html>";
    struct Case {
        const char* name;
        std::function<void()> serve;
        bool nameEntry;
        std::string error;  ///< an expected error line, or empty
    };
    // A row number from 0 up, with or without blanks around it, opens the name entry. A reply of
    // -1, a page that is no number, an error status and a refused connection all lead to the
    // game-over panel.
    const Case cases[] = {
        {"not a highscore", [&] { server.answer("/SubmitPlayerData.php", "-1"); }, false, ""},
        {"row 42", [&] { server.answer("/SubmitPlayerData.php", " 42\n"); }, true, ""},
        {"row 0", [&] { server.answer("/SubmitPlayerData.php", "0"); }, true, ""},
        {"an HTML page", [&] { server.answer("/SubmitPlayerData.php", page); }, false, "Bad format: " + page},
        {"HTTP 500", [&] { server.answer("/SubmitPlayerData.php", "oops", 500); }, false, ""},
        {"a closed port",
         [&] {
             // This changes the address for good, and later cases would no longer reach the
             // server, so the case has to stay last.
             world.settings().set(std::string(SCORES_URL_SETTING),
                                  "http://127.0.0.1:" + std::to_string(LoopbackServer::closed_port()));
         },
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that an error line from an earlier one cannot satisfy the
        // check below.
        world.log().clear();
        c.serve();
        // Undoes what the case before left on screen. The label has to be on again, or the check
        // that the game-over panel hides it would prove nothing.
        scene.panel("UiGameover").set_active(false);
        scene.panel("UiSubmitHighscore").set_active(false);
        manager.UiTextDisplay->object().set_active(true);

        play_to_game_over();

        EXPECT_TRUE(manager.isGameover());
        EXPECT_FALSE(manager.enabledPause());
        EXPECT_EQ(manager.currentPlayer(), nullptr) << "the ship is destroyed at game over";
        EXPECT_EQ(shown("UiSubmitHighscore"), c.nameEntry);
        EXPECT_EQ(shown("UiGameover"), !c.nameEntry);
        EXPECT_EQ(manager.UiInputName->focused(), c.nameEntry);
        EXPECT_EQ(manager.enabledEnterRestart(), !c.nameEntry) << "Submit plays again on the game-over panel";
        EXPECT_EQ(manager.UiTextDisplay->object().active_self(), c.nameEntry)
            << "the game-over panel hides the message label";
        // An empty error is not checked at all; it does not claim that the case logs nothing.
        if (!c.error.empty()) {
            EXPECT_TRUE(logged(LogLevel::error, c.error));
        }
        // The name entry leaves the field focused, which would fail the next case that expects no
        // focus.
        manager.UiInputName->deactivate();
    }
}

TEST_F(GameoverTest, TheGameIsReportedWithItsScoreAndGalaxyAndTheTimeScaleRunsWithTheGameoverSound) {
    server.answer("/SubmitPlayerData.php", "-1");
    manager.restart();
    step();
    manager.addScore(250);
    // The offer of an extra life is put up first, so that the checks below show game over taking
    // it down and the time scale at 1.
    manager.PromptForExtraLife();
    manager.DoGameover();
    EXPECT_EQ(world.time_scale(), 1.0f);
    EXPECT_FALSE(shown("UiExtraLife"));
    EXPECT_EQ(scene.audio.SfxSources[0]->clip, scene.audio.Clip_Gameover) << "the game-over sound";
    // These late 100 points may show up neither in score() nor in the request checked at the end,
    // which carries 250.
    manager.addScore(100);
    EXPECT_EQ(manager.score(), 250) << "no score after game over";
    ASSERT_TRUE(step_until([&] { return shown("UiGameover"); }));
    ASSERT_EQ(server.received().size(), 1u);
    // The scene's ship has no weapons: their levels are sent as 0.
    EXPECT_EQ(server.received()[0].body, "score=250&stage=1&boltLevel=0&sphereLevel=0&laserLevel=0");
}

TEST_F(GameoverTest, AServiceThatNeverAnswersGivesTheGameoverPanelAtTheTimeOut) {
    server.stall("/SubmitPlayerData.php");
    // Taken from the real clock and not from the world's frames, because the request's time-out
    // runs in real time.
    const auto started = std::chrono::steady_clock::now();
    play_to_game_over();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(shown("UiGameover"));
    // A wait well below the time-out would mean that the panel came up without waiting for the
    // reply; 10% is left for differences in timing.
    EXPECT_GE(waited, kShortTimeouts.total_seconds * 0.9);
    EXPECT_LT(waited, kShortTimeouts.total_seconds + 5)
        << "within the time-out, give or take the machine's load";
}

TEST_F(GameoverTest, TheTypedNameIsCleanedBeforeItIsSent) {
    server.answer("/SubmitHighscore.php", "OK");
    struct Case {
        std::string typed;
        std::string sent;  ///< empty: nothing is sent
    };
    // Blanks at the start go, each later run of blanks becomes one space, and only then are
    // hyphens removed. So "a - b" keeps the spaces on both sides of its hyphen, and " - " becomes
    // "- " and then a single space, which is still sent. The two bytes of a letter outside ASCII
    // pass unchanged.
    const Case cases[] = {
        {"  Ann   Lee-Smith  ", "Ann LeeSmith "},
        {"Ann Lee", "Ann Lee"},
        {"\tZo\xC3\xAB\n", "Zo\xC3\xAB "},
        {"a - b", "a  b"},
        {" - ", " "},
        {"---", ""},
        {"   --", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        // The server's record grows over the whole test; the requests from this index on belong to
        // the current case.
        const size_t before = server.received().size();
        scene.panel("UiHighscoreFromGameover").set_active(false);
        scene.panel("UiSubmitHighscore").set_active(true);
        manager.UiInputName->text = c.typed;

        manager.SubmitHighscore();

        EXPECT_FALSE(shown("UiSubmitHighscore"));
        if (c.sent.empty()) {
            EXPECT_TRUE(shown("UiHighscoreFromGameover")) << "no request: the table opens at once";
        } else {
            EXPECT_FALSE(shown("UiHighscoreFromGameover")) << "the table waits for the name request";
            ASSERT_TRUE(step_until([&] { return shown("UiHighscoreFromGameover"); }));
        }
        // Opening the table starts a fetch of its own. Waiting until no routine is live keeps a
        // late request from being counted in the next case, and the filter on the path below
        // leaves the fetches out.
        step_until([&] { return world.routines().live_count() == 0; });
        std::vector<LoopbackServer::Received> received = server.received();
        ASSERT_GE(received.size(), before);
        std::vector<std::string> names;
        for (size_t i = before; i < received.size(); ++i) {
            if (received[i].path == "/SubmitHighscore.php") names.push_back(received[i].body);
        }
        if (c.sent.empty()) {
            EXPECT_TRUE(names.empty());
        } else {
            EXPECT_EQ(names, std::vector<std::string>{encode_form({{"id", "0"}, {"name", c.sent}})});
        }
    }
}

TEST_F(GameoverTest, AFailedNameRequestStillOpensTheTable) {
    server.answer("/SubmitHighscore.php", "down", 503);
    manager.UiInputName->text = "Ann";
    manager.SubmitHighscore();
    EXPECT_TRUE(step_until([&] { return shown("UiHighscoreFromGameover"); }));
}

TEST_F(GameoverTest, TheHighscoreScreensFetchTheTableAndFillTheirRows) {
    std::string twelve;
    // Names and scores alternate, one to a line, from P1 with 1234567 down to P12 with 1234556.
    // That is two entries more than a screen has rows, so P10 with 1234558 has to be the last one
    // shown.
    for (int i = 1; i <= 12; ++i)
        twelve += "P" + std::to_string(i) + "\n" + std::to_string(1234568 - i) + "\n";
    server.answer("/GetHighscore.php", twelve);
    manager.showHighscoreFromMainmenu();
    EXPECT_FALSE(shown("UiMenu"));
    ASSERT_TRUE(step_until([&] { return shown_rows(*manager.UiHighscoreFromMenu)[0] != "-|-"; }));
    std::vector<std::string> rows = shown_rows(*manager.UiHighscoreFromMenu);
    EXPECT_EQ(rows.front(), "P1|1234567");
    EXPECT_EQ(rows.back(), "P10|1234558") << "the first ten of twelve";

    server.answer("/GetHighscore.php", "gone", 500);
    // The other screen is used because its rows still hold their dashes: the failed fetch rewrites
    // the first row only and leaves the second as it was.
    manager.showHighscoreFromGameover();
    ASSERT_TRUE(step_until([&] { return shown_rows(*manager.UiHighscoreFromGameover)[0] != "-|-"; }));
    rows = shown_rows(*manager.UiHighscoreFromGameover);
    EXPECT_EQ(rows[0], "|0") << "a failed fetch: the placeholder row";
    EXPECT_EQ(rows[1], "-|-");
}

TEST_F(GameoverTest, AScreenWithoutAnActiveTableIsFetchedButStaysUnfilled) {
    server.answer("/GetHighscore.php", "Ann\n300\n");
    manager.UiHighscoreFromMenu->get_component<Highscore>()->set_enabled(false);
    manager.showHighscoreFromMainmenu();
    // No row will change here, so the end of all routines is what there is to wait for.
    EXPECT_TRUE(step_until([&] { return world.routines().live_count() == 0; }));
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_EQ(shown_rows(*manager.UiHighscoreFromMenu)[0], "-|-");
}

}  // namespace
}  // namespace astral
