/*
 * Joins one game world to the page around it. The page's calls arrive as plain C functions with no
 * context, so they find the world through a file-level pointer and do nothing until
 * `connect_web_page` has set it. In the other direction, `show_web_text_field` hands the focused
 * field's place and text to the page through inline JavaScript.
 */
#include "app/desktop/web/web_page.h"

#include <emscripten.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"

namespace astral {
namespace {

World* page_world = nullptr;
GameSession* page_session = nullptr;

/// A hidden page pauses a game in play; the player resumes it from the pause panel.
void pause_game() {
    // Uses `page_world` unchecked; the caller tests it first.
    GameObject* object = page_world->find_with_tag("GameManager");
    auto* manager = object ? object->get_component<GameManager>() : nullptr;
    // `TogglePause` works both ways, so a time scale of 0 must stop here, or hiding a paused page
    // would resume the game.
    if (manager && manager->enabledPause() && page_world->time_scale() > 0) manager->TogglePause();
}

}  // namespace

void connect_web_page(World& world, GameSession& session) {
    page_world = &world;
    page_session = &session;
}

World* web_page_world() { return page_world; }

GameSession* web_page_session() { return page_session; }

void show_web_text_field(const InputField* field, int screen_width, int screen_height) {
    if (!field) {
        EM_ASM({ if (Module.astralTextField) Module.astralTextField(null); });
        return;
    }
    // On a screen of 800 × 600, a field at (80, 150) sized 200 × 60 gives left 0.1, top 1 - 210 /
    // 600 = 0.65, width 0.25 and height 0.1.
    const PixelRect rect = field->screen_rect();
    // Screen pixels have their origin at the bottom-left; the page's at the top-left, in parts of the screen.
    EM_ASM(
        {
            if (Module.astralTextField)
                Module.astralTextField({left : $0, top : $1, width : $2, height : $3, text : UTF8ToString($4),
                                        limit : $5});
        },
        rect.x / screen_width, 1 - (rect.y + rect.height) / screen_height, rect.width / screen_width,
        rect.height / screen_height, field->text.c_str(), field->character_limit);
}

}  // namespace astral

extern "C" {

// Nothing in C++ calls these functions, so the keep-alive mark stops the linker from dropping
// them.
EMSCRIPTEN_KEEPALIVE void astral_type_text(const char* text) {
    if (astral::page_world) astral::page_world->input().type_text(text);
}

EMSCRIPTEN_KEEPALIVE void astral_backspace() {
    if (astral::page_world) astral::page_world->input().backspace();
}

EMSCRIPTEN_KEEPALIVE void astral_press(const char* button) {
    if (astral::page_world) astral::page_world->input().press(button);
}

EMSCRIPTEN_KEEPALIVE void astral_release(const char* button) {
    if (astral::page_world) astral::page_world->input().release(button);
}

EMSCRIPTEN_KEEPALIVE void astral_page_hidden() {
    if (astral::page_world) astral::pause_game();
}
}
