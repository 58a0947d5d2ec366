/*
 * Fills the two labels from the game manager whenever the component is enabled, so the texts show
 * the score and stage of that moment. Without a manager they stay unchanged.
 */
#include "game/gameover_summary.h"

#include "combat/scene_services.h"
#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "game/game_manager.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(GameoverSummary, ASTRAL_FIELD(scoreText), ASTRAL_FIELD(galaxyText));

void GameoverSummary::on_enable() {
    const GameManager* manager = require_game_manager(world());
    if (!manager) return;
    if (Text* score = scoreText.get()) score->text = format_int(manager->score());
    if (Text* galaxy = galaxyText.get()) galaxy->text = "Galaxy " + format_int(manager->stage());
}

}  // namespace astral
