// The end of a game on the game's own content: the ship loses its lives, the game is reported to a loopback
// server, the player types a name, the table shows; and the extra-life offer on the heads-up display.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/content_world.h"
#include "combat/scene_services.h"
#include "engine/ads/scripted_ad_client.h"
#include "engine/net/loopback_server.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "online/scores_address.h"
#include "player/player_controller.h"

namespace astral {
namespace {

using testing::LoopbackServer;

constexpr AdKind kInterstitial = AdKind::interstitial;
constexpr AdKind kVideo = AdKind::rewarded_video;

class GameoverFlowTest : public testing::HttpWorldTest {
protected:
    LoopbackServer server;
    ScriptedAdClient* ads = nullptr;
    GameManager* manager = nullptr;

    void SetUp() override {
        HttpWorldTest::SetUp();
        world.settings().set(std::string(SCORES_URL_SETTING), server.url());
        auto client = std::make_unique<ScriptedAdClient>();
        ads = client.get();
        world.set_ads(std::move(client));
        ContentReport report = testing::load_game_content(world);
        std::ostringstream errors;
        print_errors(report, errors);
        ASSERT_TRUE(report.ok()) << errors.str();
        step();
        manager = find_game_manager(world);
        ASSERT_NE(manager, nullptr);
    }

    /// The object at `path` from a root, shown or hidden.
    GameObject& object(std::string_view path) {
        const size_t slash = path.find('/');
        GameObject* found = world.find(path.substr(0, slash));
        for (size_t start = slash; found && start != std::string_view::npos;) {
            const size_t end = path.find('/', start + 1);
            Transform* child = found->transform().find(path.substr(start + 1, end - start - 1));
            found = child ? &child->object() : nullptr;
            start = end;
        }
        EXPECT_NE(found, nullptr) << path;
        return found ? *found : manager->object();
    }
    bool shown(std::string_view path) { return object(path).active_in_hierarchy(); }
    void click(std::string_view path) {
        Button* button = object(path).get_component<Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->is_active_and_enabled()) << path << " is not on screen";
        button->click();
    }
    void tap(const char* button) {
        input().press(button);
        step();
        input().release(button);
        step();
    }
    PlayerController& ship() { return *manager->currentPlayer()->get_component<PlayerController>(); }

    /// Destroys the ship each time it is back and vulnerable, until the game is over.
    void lose_every_life() {
        for (int frame = 0; frame < 5000 && !manager->isGameover(); ++frame) {
            PlayerController& controller = ship();
            if (!controller.isImmune() && controller.health() > 0)
                controller.applyDamage(controller.maxHealth);
            step();
        }
        ASSERT_TRUE(manager->isGameover());
    }
    /// A game with no galaxies to play: nothing but the test wounds the ship.
    void start_calm_game() {
        manager->galaxies.clear();
        click("Canvas/Menu/StartButton");
        step();
    }
    /// Lowers the ship's health to `health` and lets the heads-up display see it.
    void wound_to(int health) {
        while (ship().isImmune()) step();  // the blinking start of a game
        ship().applyDamage(ship().health() - health);
        step();
    }
};

TEST_F(GameoverFlowTest, AGameThatMadeTheTableAsksForANameSendsItAndShowsTheTable) {
    server.answer("/SubmitPlayerData.php", "7\n");
    server.answer("/SubmitHighscore.php", "OK");
    server.answer("/GetHighscore.php", "Ann LeeSmith\n1234\nBob\n5\n");
    click("Canvas/Menu/StartButton");
    step();
    lose_every_life();
    const int score = manager->score();
    const int galaxy = manager->stage();

    ASSERT_TRUE(step_until([&] { return shown("Canvas/SubmitHighscore"); }));
    EXPECT_FALSE(shown("Canvas/Gameover"));
    auto* field = object("Canvas/SubmitHighscore/NameField").get_component<InputField>();
    EXPECT_EQ(world.ui().focused_field(), field) << "the keyboard goes to the name field";
    field->text.clear();
    input().type_text("  Ann  Lee-Smith");
    step();
    tap("Submit");
    EXPECT_FALSE(shown("Canvas/SubmitHighscore"));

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

TEST_F(GameoverFlowTest, TheExtraLifeOfferStandsWhileHealthIsLowUntilAVideoWasShown) {
    start_calm_game();
    EXPECT_FALSE(shown("Canvas/Hud/ExtraLifeButton")) << "full health";
    wound_to(40);
    EXPECT_FALSE(shown("Canvas/Hud/ExtraLifeButton")) << "40 is not low yet";
    wound_to(20);
    ASSERT_TRUE(shown("Canvas/Hud/ExtraLifeButton"));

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
    ads->reward_video();
    step();
    EXPECT_EQ(ship().health(), ship().maxHealth) << "healed up to the maximum";
    ads->dismiss(kVideo);
    step(2);
    EXPECT_EQ(world.time_scale(), 1.0f) << "play resumes when the video closes";

    wound_to(10);
    EXPECT_FALSE(shown("Canvas/Hud/ExtraLifeButton")) << "one video per game";
}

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
        run_for(3);
        EXPECT_FALSE(shown("Canvas/Hud/NoVideoNotice"));
    }
    EXPECT_EQ(ship().health(), 20);
}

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
