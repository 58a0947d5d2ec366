// The page's hooks for tests that drive the game in a browser.

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/desktop/web/web_page.h"
#include "app/headless/summary.h"
#include "app/session/game_session.h"
#include "engine/core/world.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_element.h"

extern "C" {

// For tests driving the page: the headless runner's summary of the game so far, and where the ship is (its X
// and Z, or "" without a ship). The text lasts until the next call.
EMSCRIPTEN_KEEPALIVE const char* astral_summary() {
    static std::string text;
    astral::World* world = astral::web_page_world();
    text = world ? astral::format_summary(astral::make_summary(*world, 0)) : "";
    return text.c_str();
}

// The summary of the game of the table being watched, or "" while none is.
EMSCRIPTEN_KEEPALIVE const char* astral_watched_summary() {
    static std::string text;
    astral::GameSession* session = astral::web_page_session();
    text = session && session->watching() ? astral::format_summary(astral::make_summary(session->shown_world(), 0))
                                          : "";
    return text.c_str();
}

// Where the UI element at `path` is on the page, as "x y" in parts of the page from its top-left corner, or ""
// without such an element.
EMSCRIPTEN_KEEPALIVE const char* astral_element_centre(const char* path) {
    static std::string text;
    astral::World* world = astral::web_page_world();
    astral::GameObject* object = world ? world->find(path) : nullptr;
    const astral::UiElement* element = object ? object->get_component<astral::UiElement>() : nullptr;
    text.clear();
    if (element) {
        const astral::PixelRect rect = element->screen_rect();
        const astral::Screen& screen = world->render().screen();
        // Screen pixels have their origin at the bottom-left.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.4f %.4f", (rect.x + rect.width / 2) / screen.width,
                      1 - (rect.y + rect.height / 2) / screen.height);
        text = buffer;
    }
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* astral_player_position() {
    static std::string text;
    astral::World* world = astral::web_page_world();
    text.clear();
    astral::GameObject* ship = world ? world->find_with_tag("Player") : nullptr;
    if (ship) {
        const astral::Vec3 at = ship->transform().position();
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.3f %.3f", at.x, at.z);
        text = buffer;
    }
    return text.c_str();
}
}
