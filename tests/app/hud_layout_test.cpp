// The play screen's layout in the game's own content: the top of the heads-up display (score, pause, the
// boss's name and bar) ends above every boss where it holds, at a phone's screen and at a tall one, and the
// boss's name and bar are not covered by the other items.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/content_world.h"
#include "bosses/battleship_boss.h"
#include "bosses/flagship_boss.h"
#include "bosses/mothership_boss.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_element.h"

namespace astral {
namespace {

struct Placed {
    std::string name;
    PixelRect rect;
};

bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class HudLayoutTest : public ::testing::Test {
protected:
    std::unique_ptr<World> game = testing::make_content_world();
    World& world = *game;

    void show_on(int width, int height) {
        world.render().screen().width = width;
        world.render().screen().height = height;
        for (int i = 0; i < 2; ++i)
            world.frame(1.0f / 60);  // the camera fits the screen, then the canvas the camera
        // The play screen during a boss fight (the menu shows at start).
        Transform& canvas = world.find("Canvas")->transform();
        canvas.find("Menu")->object().set_active(false);
        for (const char* panel : {"Hud", "BossStatus"}) canvas.find(panel)->object().set_active(true);
    }

    const Camera& camera() { return *world.render().main_camera(); }

    /// The heads-up display's items in the upper half of the play area, in screen pixels.
    std::vector<Placed> top_items() {
        const PixelRect area = camera().pixel_rect();
        std::vector<Placed> items;
        for (const char* panel : {"Canvas/Hud", "Canvas/BossStatus"}) {
            for (const UiElement* e : world.find(panel)->get_components_in_children<UiElement>()) {
                PixelRect r = e->screen_rect();
                if (r.y + r.height / 2 > area.y + area.height / 2) items.push_back({e->object().path(), r});
            }
        }
        return items;
    }

    /// The highest screen row that the boss template's meshes cover with the boss at `hold`.
    float silhouette_top(const GameObject& boss, Vec3 hold) {
        float top = -1e9f;
        for (const MeshRenderer* renderer : boss.get_components_in_children<MeshRenderer>()) {
            if (!renderer->enabled() || !renderer->mesh) continue;
            for (const Vec3& v : renderer->mesh->vertices)
                top = std::max(top,
                               camera().world_to_screen(renderer->transform().transform_point(v) + hold).y);
        }
        return top;
    }

    /// Where each boss holds still on the play field, read from its own settings.
    std::vector<std::pair<std::string, Vec3>> holds() {
        std::vector<std::pair<std::string, Vec3>> out;
        const GameObject* battleship = world.find_template("Battleship");
        out.emplace_back("Battleship", Vec3{0, 0, battleship->get_component<BattleshipBoss>()->ZMin});
        for (const Vec3& point : world.find_template("Flagship")->get_component<FlagshipBoss>()->WayPoints)
            out.emplace_back("Flagship", point);
        // The mothership rests at the bottom of each dive (at the top of its climb it drifts on, partly
        // beyond the screen's top edge, which no layout can keep clear).
        const MothershipBoss* mothership = world.find_template("Mothership")->get_component<MothershipBoss>();
        out.emplace_back("Mothership", Vec3{0, 0, mothership->posZ.min});
        return out;
    }
};

TEST_F(HudLayoutTest, TheTopHudEndsAboveEveryHeldBossAndLeavesTheBossPanelUncovered) {
    for (auto [width, height] : {std::pair{540, 960}, std::pair{1080, 2400}}) {
        show_on(width, height);
        ASSERT_NE(world.render().main_camera(), nullptr);
        for (const char* boss : {"Battleship", "Flagship", "Mothership"})
            ASSERT_NE(world.find_template(boss), nullptr);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height);
        const std::vector<Placed> items = top_items();
        ASSERT_FALSE(items.empty());
        float bottom = 1e9f;
        for (const Placed& item : items) bottom = std::min(bottom, item.rect.y);
        for (const auto& [name, hold] : holds()) {
            float top = silhouette_top(*world.find_template(name), hold);
            EXPECT_LT(top, bottom) << name << " at z " << hold.z << " on " << screen;
        }
        for (const Placed& panel : items) {
            if (panel.name.find("BossStatus") == std::string::npos) continue;
            for (const Placed& other : items) {
                // The band behind the strip lies under everything in it.
                if (other.name.find("Hud") == std::string::npos || other.name == "Canvas/Hud/TopBand")
                    continue;
                EXPECT_FALSE(overlap(panel.rect, other.rect))
                    << panel.name << " under " << other.name << " on " << screen;
            }
        }
    }
}

}  // namespace
}  // namespace astral
