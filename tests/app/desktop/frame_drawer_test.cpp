#include "app/desktop/frame_drawer.h"

#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <memory>

#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "support/test_world.h"

namespace astral {
namespace {

/// Draws the test world into a 540 × 960 surface with SDL's software renderer: no window, no display.
class FrameDrawerTest : public testing::WorldTest {
protected:
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<FrameDrawer> drawer;

    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_TRUE(renderer) << SDL_GetError();
        drawer = std::make_unique<FrameDrawer>(renderer);
    }
    void TearDown() override {
        drawer.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        TTF_Quit();
    }
    /// The drawn colour at a screen pixel (origin at the bottom-left), as 0xRRGGBB.
    uint32_t pixel(int x, int y) const {
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + (959 - y) * surface->pitch;
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
    void draw() {
        drawer->draw(world);
        SDL_RenderFlush(renderer);
    }
};

TEST_F(FrameDrawerTest, TheSceneFillsTheCameraRectangleWithBlackBarsBesideIt) {
    GameObject& camera_object = world.create_object("Main Camera");
    camera_object.set_tag("MainCamera");
    camera_object.transform().set_position({0, 20, 0});
    camera_object.transform().set_rotation(Quat::euler(90, 0, 0));
    Camera& camera = camera_object.add_component<Camera>();
    camera.orthographic_size = 10;  // 48 pixels a unit on 960 rows
    camera.background = {0.2f, 0.4f, 0.6f, 1};
    camera.set_pixel_rect({70, 0, 400, 960});

    auto square_mesh = std::make_unique<Mesh>();
    square_mesh->name = "square";
    square_mesh->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    square_mesh->triangles = {{0, 1, 2, Color{0, 1, 0}}, {0, 2, 3, Color{0, 1, 0}}};
    const Mesh& mesh = world.assets().add(std::move(square_mesh));
    GameObject& square = world.create_object("Square");
    square.transform().set_position({0, 0, 4});  // 4 units up the screen
    MeshRenderer& renderer_component = square.add_component<MeshRenderer>();
    renderer_component.mesh = &mesh;
    renderer_component.material().shader = world.render().find_shader("Unlit");
    step();
    draw();

    EXPECT_EQ(pixel(30, 480), 0x000000u) << "bar on the left";
    EXPECT_EQ(pixel(500, 480), 0x000000u) << "bar on the right";
    EXPECT_EQ(pixel(80, 10), 0x336699u) << "the camera's background";
    EXPECT_EQ(pixel(270, 480 + 4 * 48), 0x00FF00u) << "the square, up the screen from the middle";
    EXPECT_EQ(pixel(270 + 60, 480 + 4 * 48), 0x336699u) << "and one unit wide on each side";
    EXPECT_EQ(pixel(270, 480), 0x336699u);
}

TEST_F(FrameDrawerTest, ARadialFillShowsItsShareClockwiseFromTheTop) {
    GameObject& canvas = world.create_object("Canvas");
    canvas.add_component<Canvas>();
    GameObject& bar = world.create_object("Bar", &canvas);
    bar.transform().set_local_position({270, 700, 0});
    Image& image = bar.add_component<Image>();
    image.size = {200, 200};
    image.shape = ImageShape::circle;
    image.fill_method = FillMethod::radial;
    image.set_fill_amount(0.25f);
    step();
    draw();

    EXPECT_EQ(pixel(270 + 40, 700 + 40), 0xFFFFFFu) << "top right quarter";
    EXPECT_EQ(pixel(270 - 40, 700 + 40), 0x000000u);
    EXPECT_EQ(pixel(270 + 40, 700 - 40), 0x000000u);
    EXPECT_EQ(pixel(270 + 90, 700 + 90), 0x000000u) << "outside the circle";

    image.fill_method = FillMethod::horizontal;
    image.set_fill_amount(0.5f);
    draw();
    EXPECT_EQ(pixel(270 - 40, 700 - 40), 0xFFFFFFu) << "the left half";
    EXPECT_EQ(pixel(270 + 40, 700 - 40), 0x000000u);
}

TEST_F(FrameDrawerTest, TextIsDrawnInItsColour) {
    if (!drawer->has_font()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    GameObject& canvas = world.create_object("Canvas");
    canvas.add_component<Canvas>();
    GameObject& label = world.create_object("Score", &canvas);
    label.transform().set_local_position({270, 480, 0});
    Text& text = label.add_component<Text>();
    text.text = "MMMM";
    text.font_size = 60;
    text.size = {400, 80};
    text.color = {1, 0, 0, 1};
    step();
    draw();
    int red = 0;
    for (int y = 440; y < 520; ++y) {
        for (int x = 70; x < 470; ++x) red += pixel(x, y) == 0xFF0000u;
    }
    EXPECT_GT(red, 1000) << "solid glyph strokes in the text's colour";
}

}  // namespace
}  // namespace astral
