/*
 * Checks that showMessage puts a popup with the given text at the screen position of a world
 * point, and that the popup is gone after its clip. The fixture's members build the scene in
 * declaration order: camera, canvas, then manager. The tests send messages through the manager,
 * read the popups back from the canvas's children and advance the world's time.
 */
#include "presentation/popup_text.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "support/popup_text_manager.h"
#include "support/test_world.h"

namespace astral {
namespace {

class PopupTextTest : public astral::testing::WorldTest {
protected:
    Camera& camera = make_camera();  // before the canvas, which fits itself to the camera
    GameObject& canvas = make_canvas();
    PopupTextManager& manager = testing::add_popup_text_manager(world);

    Camera& make_camera() {
        // A tall phone screen: the view sits 240 pixels up and the canvas is scaled by 2.
        world.render().screen() = Screen{1080, 2400, false};
        GameObject& object = world.create_object("Main Camera");
        object.set_tag("MainCamera");
        object.transform().set_position({0, 20, 0});
        // The camera looks straight down, so world x runs across the screen and world z runs up
        // it.
        object.transform().set_rotation(Quat::euler(90, 0, 0));
        Camera& c = object.add_component<Camera>();
        c.set_pixel_rect({0, 240, 1080, 1920});
        return c;
    }
    GameObject& make_canvas() {
        GameObject& object = world.create_object("Canvas");
        object.add_component<Canvas>();
        return object;
    }
    std::vector<PopupText*> popups() const { return canvas.get_components_in_children<PopupText>(); }
};

TEST_F(PopupTextTest, ShowsEachTextOverItsWorldPointAndRemovesItAfterTheClip) {
    step();
    const Vec3 enemy{4, 0, 10};
    const Vec3 crystal{-6, 0, -12};
    manager.showMessage("150", enemy);
    manager.showMessage("+5", crystal);

    const std::vector<PopupText*> shown = popups();
    ASSERT_EQ(shown.size(), 2u);
    // The view is 18 x 32 units over 1080 x 1920 pixels, 240 pixels up the screen.
    const Vec2 at[] = {{780, 1800}, {180, 480}};
    const char* texts[] = {"150", "+5"};
    // At 60 pixels per unit around the view's centre (540, 1200), the enemy lands at 540 + 4 * 60
    // = 780 and 1200 + 10 * 60 = 1800.
    for (size_t i = 0; i < 2; ++i) {
        const Vec3 p = shown[i]->transform().position();
        EXPECT_NEAR(p.x, at[i].x, 1e-2f);
        EXPECT_NEAR(p.y, at[i].y, 1e-2f);
        EXPECT_EQ(p.z, 0);
        EXPECT_EQ(shown[i]->UIText->text, texts[i]);
        EXPECT_EQ(shown[i]->transform().parent(), &canvas.transform());
    }
    EXPECT_TRUE(world.find_template("PopupText")->get_component<Text>()->text.empty())
        << "template unchanged";

    // The two runs bracket the removal: still there after 0.46 s, gone after 0.52 s.
    run_for(0.46f);
    EXPECT_EQ(popups().size(), 2u);
    run_for(0.06f);
    EXPECT_TRUE(popups().empty()) << "gone after the clip's length";
}

}  // namespace
}  // namespace astral
