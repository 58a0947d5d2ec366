#pragma once
// The game's own content in a test world, with a loopback highscore server and scripted ads: for tests that
// play the game's screens and flow the way a player does (clicks, keys, the ship's lives).

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "app/content_world.h"
#include "combat/scene_services.h"
#include "engine/ads/scripted_ad_client.h"
#include "engine/net/loopback_server.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"
#include "online/scores_address.h"
#include "player/player_controller.h"

namespace astral::testing {

class ContentFlowTest : public HttpWorldTest {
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

}  // namespace astral::testing
