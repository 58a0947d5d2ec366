/*
 * Creates the objects GameManager refers to and wires them to its public fields. The kPanels table
 * ties each panel's name to a pointer to the matching field and serves creation, lookup by name
 * and the loops in the tests. A GameScene holds references into its World, so the world must
 * outlive it.
 */
#pragma once
// A small scene for GameManager, built in code: every panel it switches as an empty object, the score label
// with its pulse, the name field, an audio manager and a trivial ship template.

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "engine/core/world.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"
#include "presentation/audio_pool_fixture.h"
#include "presentation/ui_score_resizer.h"

namespace astral::testing {

using PanelField = Ref<GameObject> GameManager::*;

// The string is both the key for panel() and the name of the world object created for the field. A
// panel missing here is neither created nor covered by the tests that loop over the table.
inline constexpr std::pair<const char*, PanelField> kPanels[] = {
    {"UiMenu", &GameManager::UiMenu},
    {"UiHowToPlay", &GameManager::UiHowToPlay},
    {"UiOption", &GameManager::UiOption},
    {"UiHud", &GameManager::UiHud},
    {"UiGameover", &GameManager::UiGameover},
    {"UiHighscoreFromMenu", &GameManager::UiHighscoreFromMenu},
    {"UiHighscoreFromGameover", &GameManager::UiHighscoreFromGameover},
    {"UiSubmitHighscore", &GameManager::UiSubmitHighscore},
    {"UiBossStatus", &GameManager::UiBossStatus},
    {"UiPause", &GameManager::UiPause},
    {"UiTutorialButton", &GameManager::UiTutorialButton},
    {"UiVirtualController", &GameManager::UiVirtualController},
    {"UiMenuQuitButton", &GameManager::UiMenuQuitButton},
    {"UiPauseResumeButton", &GameManager::UiPauseResumeButton},
    {"UiPauseQuitButton", &GameManager::UiPauseQuitButton},
    {"UiGameoverQuitButton", &GameManager::UiGameoverQuitButton},
    {"UiExtraLife", &GameManager::UiExtraLife},
};

// Members are initialized in declaration order. The manager must stay last, because make_manager()
// reads both world and audio.
struct GameScene {
    explicit GameScene(World& w) : world(w), audio(make_audio_manager(w, 4)), manager(make_manager()) {}

    World& world;
    AudioManager& audio;
    GameManager& manager;

    // A linear search by name. An unknown name records a test failure and returns the manager's
    // own object, since a reference has to refer to something.
    GameObject& panel(std::string_view field) const {
        for (const auto& [name, member] : kPanels) {
            if (name == field) return *(manager.*member);
        }
        ADD_FAILURE() << "no panel field " << field;
        return manager.object();
    }
    /// The button click started on the first pool source.
    bool clicked() const { return audio.SfxSources[0]->clip == audio.Clip_ButtonClick; }

private:
    GameManager& make_manager() {
        GameObject& object = world.create_object("GameManager");
        object.set_tag("GameManager");
        GameManager& gm = object.add_component<GameManager>();
        for (const auto& [name, member] : kPanels) gm.*member = world.create_object(name);
        // Panels a scene keeps hidden until the game shows them.
        for (PanelField hidden :
             {&GameManager::UiPause, &GameManager::UiSubmitHighscore, &GameManager::UiExtraLife,
              &GameManager::UiBossStatus, &GameManager::UiHighscoreFromGameover}) {
            (gm.*hidden)->set_active(false);
        }
        gm.AudioManager = audio;

        // A child of the heads-up display, so it is visible only together with that panel.
        GameObject& label = world.create_object("Score", gm.UiHud.get());
        gm.guiTextScore = label.add_component<Text>();
        UiScoreResizer& pulse = label.add_component<UiScoreResizer>();
        // Tests rely on both numbers: they expect a scale of 1.5 right after scoring and wait 0.6
        // seconds for the pulse to end.
        pulse.ChangedScale = {1.5f, 1.5f, 1};
        pulse.RecoverTime = 0.5f;
        gm.UiScoreResizer = pulse;

        // A child of the submit panel, so hiding the panel hides the field while its text stays.
        gm.UiInputName =
            world.create_object("InputName", gm.UiSubmitHighscore.get()).add_component<InputField>();
        gm.UiTextDisplay = world.create_object("TextDisplay").add_component<Text>();

        GameObject& ship = world.create_template("Player");
        ship.set_tag("Player");
        // A position away from the origin, so a test can tell that a new ship took its place from
        // the template.
        ship.transform().set_position({0, 0, -10});
        gm.player = ship;
        return gm;
    }
};

}  // namespace astral::testing
