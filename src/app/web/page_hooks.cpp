// The page's hooks for tests that drive the game in a browser.

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/desktop/web/web_page.h"
#include "app/headless/summary.h"
#include "engine/core/world.h"

extern "C" {

// For tests driving the page: the headless runner's summary of the game so far, and where the ship is (its X
// and Z, or "" without a ship). The text lasts until the next call.
EMSCRIPTEN_KEEPALIVE const char* astral_summary() {
    static std::string text;
    astral::World* world = astral::web_page_world();
    text = world ? astral::format_summary(astral::make_summary(*world, 0)) : "";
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
