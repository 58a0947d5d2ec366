/*
 * Checks by counting pixels that UiDrawer moves a popup's text off a rectangle it is told to keep
 * clear, while an ordinary label stays on it. The fixture puts the drawer, its geometry batch and
 * its text cache on one software renderer; a test builds objects in the world, calls step() to
 * update them and draw() to paint them, then reads the surface back with drawn_in(). Drawing alone
 * does not advance the world, so new objects need a step() first.
 */
#include "app/desktop/ui_drawer.h"

#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <memory>

#include "app/desktop/geometry_batch.h"
#include "app/desktop/software_target.h"
#include "app/desktop/text_cache.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "presentation/popup_text.h"
#include "support/test_world.h"

namespace astral {
namespace {

/// Draws the test world's interface into a 540 × 960 surface with SDL's software renderer.
class UiDrawerTest : public testing::WorldTest {
protected:
    // The later members are built from the earlier ones: batch and cache from the renderer, the
    // drawer from all three. TearDown therefore releases them in the opposite order.
    std::unique_ptr<testing::SoftwareTarget> target;
    std::unique_ptr<GeometryBatch> batch;
    std::unique_ptr<TextCache> text;
    std::unique_ptr<UiDrawer> drawer;

    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        target = std::make_unique<testing::SoftwareTarget>();
        ASSERT_TRUE(target->renderer()) << SDL_GetError();
        batch = std::make_unique<GeometryBatch>(target->renderer());
        batch->set_screen_height(960);
        text = std::make_unique<TextCache>(target->renderer());
        drawer = std::make_unique<UiDrawer>(target->renderer(), *batch, *text);
    }
    void TearDown() override {
        drawer.reset();
        text.reset();
        batch.reset();
        target.reset();
        // Comes after the resets because SDL_ttf fonts must be closed before the library shuts
        // down.
        TTF_Quit();
    }
    /// Pixels drawn (not black) in a rectangle of the screen (origin at the bottom-left).
    int drawn_in(const PixelRect& r) const {
        // Both ranges are half-open: {230, 440, 80, 80} covers x 230 to 309 and y 440 to 519. The
        // rectangle must lie within the surface, since pixel() does not check its coordinates.
        int count = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) count += target->pixel(x, y) != 0;
        }
        return count;
    }
    void draw() {
        // The background has to be black, because drawn_in() takes any other colour as something
        // drawn.
        SDL_SetRenderDrawColor(target->renderer(), 0, 0, 0, 255);
        SDL_RenderClear(target->renderer());
        drawer->draw(world, {0, 0, 540, 960}, 960);
        // SDL may queue render commands, and pixel() reads the surface's memory directly, so the
        // queue has to be carried out first.
        SDL_RenderFlush(target->renderer());
    }
};

TEST_F(UiDrawerTest, APopupIsDrawnOffThePlacesToKeepClearAndOtherTextsStay) {
    if (!text->available()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    GameObject& canvas = world.create_object("Canvas");
    canvas.add_component<Canvas>();
    auto add_label = [&](const std::string& name, bool popup) {
        GameObject& object = world.create_object(name, &canvas);
        object.transform().set_local_position({270, 480, 0});
        Text& label = object.add_component<Text>();
        label.text = "+50";
        label.font_size = 30;
        label.size = {220, 40};
        if (popup) {
            // With no rise and no fade, the popup stays at its place in full colour, so any shift
            // seen later comes from the drawer.
            Animator& animator = object.add_component<Animator>();
            animator.clip_length = 10;
            animator.rise = {0, 0};
            animator.fade = false;
            object.add_component<PopupText>().animator = &animator;
        }
        return &object;
    };
    // Centred on the labels' position: 230 + 40 = 270 and 440 + 40 = 480. Its upper edge is at
    // 520, and the rectangle above starts four pixels higher, at 524.
    const PixelRect ship{230, 440, 80, 80};
    const PixelRect above{180, 524, 180, 60};
    GameObject* popup = add_label("Popup", true);
    step();
    draw();
    ASSERT_GT(drawn_in(ship), 50) << "with nothing to keep clear it is drawn where it is";

    drawer->set_keep_clear({ship});
    draw();
    EXPECT_EQ(drawn_in(ship), 0) << "not on the ship";
    EXPECT_GT(drawn_in(above), 50) << "just above it, the shorter way";

    // The popup has to go first, or its pixels could be counted as the label's. The test does not
    // reset the keep-clear list, so the label is drawn with the same setting.
    world.destroy(*popup);
    add_label("Label", false);
    step();
    draw();
    EXPECT_GT(drawn_in(ship), 50) << "a text that is no popup stays where it is";
}

}  // namespace
}  // namespace astral
