/*
 * Turns the state of a world into ordered key and value pairs, and those into text. make_summary
 * starts from the entries of game_summary and appends the screen, object, time and log figures, so
 * the game's lines come first. Values become text as they are gathered, and format_summary just
 * joins them. Game entries whose source is absent are left out, such as the score when there is no
 * game manager.
 */
#include "app/headless/summary.h"

#include <cstdio>
#include <map>

#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "game/game_manager.h"
#include "player/player_controller.h"

namespace astral {
namespace {

/// Names of the active children of the object named "Canvas" (the panels on screen), in order.
std::string visible_panels(World& world) {
    // Without a canvas the screen entry is still written, with an empty value.
    GameObject* canvas = world.find("Canvas");
    if (!canvas) return "";
    std::string names;
    for (const Transform* child : canvas->transform().children()) {
        if (!child->object().active_self()) continue;
        names += (names.empty() ? "" : ", ") + child->object().name();
    }
    return names;
}

}  // namespace

Summary game_summary(World& world) {
    Summary out;
    if (GameManager* manager = world.find_component<GameManager>()) {
        out.emplace_back("score", format_int(manager->score()));
        out.emplace_back("galaxy", format_int(manager->stage()));
        out.emplace_back("game_over", manager->isGameover() ? "yes" : "no");
        GameObject* ship = manager->currentPlayer();
        // The lives and player entries need a current ship that carries a PlayerController;
        // between ships both are missing.
        if (auto* player = ship ? ship->get_component<PlayerController>() : nullptr) {
            out.emplace_back("lives", format_int(player->remainingLife()));
            const Vec3 at = ship->transform().position();
            out.emplace_back("player", format_float(at.x) + " " + format_float(at.z));
        }
    }
    return out;
}

Summary make_summary(World& world, double wall_seconds) {
    Summary out = game_summary(world);
    out.emplace_back("screen", visible_panels(world));
    // A sorted map, so the tag lines come in the same order whatever order the world visits its
    // objects in.
    std::map<std::string, int> by_tag;
    int objects = 0;
    world.for_each_object([&](const GameObject& object) {
        if (!object.active_in_hierarchy()) return;
        // An object counts once here and once under its tag, so the tag counts add up to this
        // total.
        ++objects;
        ++by_tag[object.tag()];
    });
    out.emplace_back("objects", format_int(objects));
    for (const auto& [tag, count] : by_tag) out.emplace_back("objects." + tag, format_int(count));
    out.emplace_back("frames", format_int(static_cast<int64_t>(world.frame_count())));
    out.emplace_back("fixed_steps", format_int(static_cast<int64_t>(world.fixed_step_count())));
    out.emplace_back("game_seconds", format_float(world.time()));
    char wall[32];
    std::snprintf(wall, sizeof wall, "%.3f", wall_seconds);
    out.emplace_back("wall_seconds", wall);
    out.emplace_back("warnings", format_int(static_cast<int64_t>(world.log().count(LogLevel::warning))));
    out.emplace_back("errors", format_int(static_cast<int64_t>(world.log().count(LogLevel::error))));
    return out;
}

std::string format_summary(const Summary& summary) {
    std::string text;
    for (const auto& [key, value] : summary) text += key + ": " + value + "\n";
    return text;
}

}  // namespace astral
