/*
 * Draws small scenes with FrameDrawer into an off-screen surface and checks single pixels, columns
 * or whole pictures. A test builds its scene with the fixture's helpers, steps the world, calls
 * draw and reads the pixels back, with y counted from the bottom of the screen as on the canvas.
 * The parameter of the fixture decides whether the drawer also gets the surface to write into
 * directly, so the same expectations hold for both ways of drawing. A last test compares the two
 * ways on one heavy scene.
 */
#include "app/desktop/frame_drawer.h"

#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/desktop/software_target.h"
#include "app/session/bench_scene.h"
#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "presentation/background_scroller.h"
#include "support/test_world.h"

namespace astral {
namespace {

/// Draws the test world into a 540 × 960 surface with SDL's software renderer: no window, no display. Each
/// case runs twice: drawn through the renderer only, and with flat fills and light written into the surface.
class FrameDrawerTest : public testing::WorldTest, public ::testing::WithParamInterface<bool> {
protected:
    std::unique_ptr<testing::SoftwareTarget> target;
    std::unique_ptr<FrameDrawer> drawer;

    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_EQ(TTF_Init(), 0);
        target = std::make_unique<testing::SoftwareTarget>();
        ASSERT_TRUE(target->renderer()) << SDL_GetError();
        // The parameter takes effect only here: without a surface the drawer has nothing but the
        // renderer to draw with.
        drawer = std::make_unique<FrameDrawer>(target->renderer(), GetParam() ? target->surface() : nullptr);
    }
    void TearDown() override {
        // The order matters: the drawer works with the target's renderer and with fonts, so it
        // goes before the target, and SDL_ttf is shut down last.
        drawer.reset();
        target.reset();
        TTF_Quit();
    }
    uint32_t pixel(int x, int y) const { return target->pixel(x, y); }
    void draw() {
        drawer->draw(world);
        // SDL may collect drawing commands and run them later. Flushing makes sure that they have
        // reached the surface before a test reads a pixel.
        SDL_RenderFlush(target->renderer());
    }
    /// A label in the middle of a canvas, `size` canvas units.
    Text& add_label(const std::string& name, const std::string& str, float font_size, Vec2 size) {
        GameObject& canvas = world.create_object("Canvas");
        canvas.add_component<Canvas>();
        GameObject& label = world.create_object(name, &canvas);
        label.transform().set_local_position({270, 480, 0});
        Text& text = label.add_component<Text>();
        text.text = str;
        text.font_size = font_size;
        text.size = size;
        return text;
    }
    /// A camera looking down at the field, 48 pixels a unit, over the columns 70 to 470 of the screen.
    Camera& add_camera() {
        GameObject& camera_object = world.create_object("Main Camera");
        camera_object.set_tag("MainCamera");
        camera_object.transform().set_position({0, 20, 0});
        camera_object.transform().set_rotation(Quat::euler(90, 0, 0));
        Camera& camera = camera_object.add_component<Camera>();
        camera.orthographic_size = 10;
        camera.background = {0.2f, 0.4f, 0.6f, 1};
        // 400 columns starting at 70 leave a bar of 70 on either side of the 540, so x = 30 and x
        // = 500 lie outside the camera's picture.
        camera.set_pixel_rect({70, 0, 400, 960});
        return camera;
    }
    /// A scrolling background tinted red, 0.5 units a step.
    void add_backdrop() {
        GameObject& background = world.create_object("Background");
        background.transform().set_position({0, -20, 0});
        MeshRenderer& tinted = world.create_object("Nebula", &background).add_component<MeshRenderer>();
        tinted.material().color = {0.9f, 0.2f, 0.2f, 1};
        auto& scroller = background.add_component<BackgroundScroller>();
        scroller.scrollSpeed = 40;
        scroller.scrollSpeedBoost = 40;
        scroller.boostDuration = 1;
        scroller.backgroundHeight = 40;
        scroller.tintedRenderers.push_back(&tinted);
    }
    /// Every pixel of the target, after it was filled with `marker` and the frame drawn.
    std::vector<uint32_t> drawn_over(uint32_t marker) {
        // The marker is 0xRRGGBB. The shift binds tighter than the mask, so each channel is moved
        // down first and then cut to 8 bits.
        SDL_SetRenderDrawColor(target->renderer(), marker >> 16 & 0xFF, marker >> 8 & 0xFF, marker & 0xFF, 255);
        SDL_RenderClear(target->renderer());
        draw();
        std::vector<uint32_t> out;
        for (int y = 0; y < testing::SoftwareTarget::kHeight; ++y) {
            for (int x = 0; x < testing::SoftwareTarget::kWidth; ++x) out.push_back(pixel(x, y));
        }
        return out;
    }
    /// A flat unlit green square of `half` units either side of its centre, in the middle of the screen.
    MeshRenderer& add_square(float half) {
        auto square_mesh = std::make_unique<Mesh>();
        square_mesh->name = "square";
        square_mesh->vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
        square_mesh->triangles = {{0, 1, 2, Color{0, 1, 0}}, {0, 2, 3, Color{0, 1, 0}}};
        // The assets take over the mesh and the renderer only points to it, so the mesh outlives
        // this function.
        const Mesh& mesh = world.assets().add(std::move(square_mesh));
        MeshRenderer& square = world.create_object("Square").add_component<MeshRenderer>();
        square.mesh = &mesh;
        // Without lighting the green reaches the screen unchanged, which lets tests compare with
        // exactly 0x00FF00.
        square.material().shader = world.render().find_shader("Unlit");
        return square;
    }
    static int green(uint32_t rgb) { return static_cast<int>(rgb >> 8 & 0xFF); }
    static int red(uint32_t rgb) { return static_cast<int>(rgb >> 16 & 0xFF); }
};

TEST_P(FrameDrawerTest, TheSceneFillsTheCameraRectangleWithBlackBarsBesideIt) {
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
    // The colour comes from the camera: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, or 0x33, 0x66
    // and 0x99.
    EXPECT_EQ(pixel(80, 10), 0x336699u) << "the camera's background";
    // Four units at 48 pixels are 192 rows above the middle. The square reaches 48 pixels to each
    // side, so the next check, 60 pixels to the right, sees the background again.
    EXPECT_EQ(pixel(270, 480 + 4 * 48), 0x00FF00u) << "the square, up the screen from the middle";
    EXPECT_EQ(pixel(270 + 60, 480 + 4 * 48), 0x336699u) << "and one unit wide on each side";
    EXPECT_EQ(pixel(270, 480), 0x336699u);
}

TEST_P(FrameDrawerTest, ARadialFillShowsItsShareClockwiseFromTheTop) {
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

    // A quarter fill covers 0 to 90 degrees clockwise from the top, and (40, 40) lies at 45
    // degrees, about 57 pixels from the centre and within the radius of 100. The point (90, 90)
    // below is about 127 pixels away, so it stays black although its angle is in the filled part.
    EXPECT_EQ(pixel(270 + 40, 700 + 40), 0xFFFFFFu) << "top right quarter";
    EXPECT_EQ(pixel(270 - 40, 700 + 40), 0x000000u);
    EXPECT_EQ(pixel(270 + 40, 700 - 40), 0x000000u);
    EXPECT_EQ(pixel(270 + 90, 700 + 90), 0x000000u) << "outside the circle";

    image.fill_method = FillMethod::horizontal;
    image.set_fill_amount(0.5f);
    // There is no step between the change and the drawing, so the drawer has to read the fill from
    // the image itself.
    draw();
    EXPECT_EQ(pixel(270 - 40, 700 - 40), 0xFFFFFFu) << "the left half";
    EXPECT_EQ(pixel(270 + 40, 700 - 40), 0x000000u);
}

TEST_P(FrameDrawerTest, TextIsDrawnInItsColour) {
    if (!drawer->has_font()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    Text& text = add_label("Score", "MMMM", 60, {400, 80});
    text.color = {1, 0, 0, 1};
    step();
    draw();
    int red = 0;
    // This is the label's box, 400 by 80 around (270, 480). Only pixels of exactly full red count,
    // so the softened edges of the glyphs are left out.
    for (int y = 440; y < 520; ++y) {
        for (int x = 70; x < 470; ++x) red += pixel(x, y) == 0xFF0000u;
    }
    EXPECT_GT(red, 1000) << "solid glyph strokes in the text's colour";
}

TEST_P(FrameDrawerTest, WhatGlowsLightsTheSpaceAroundItsOutline) {
    add_camera();
    MeshRenderer& square = add_square(0.25f);  // 12 pixels either side; 17 to a corner
    struct Case {
        float glow;
        bool lit;
    };
    // 2 makes a halo of a ready-made size, 4 one too large for those, which scales the glow sprite.
    for (Case c : {Case{0, false}, Case{2, true}, Case{4, true}}) {
        square.glow = c.glow;
        step();
        draw();
        EXPECT_EQ(pixel(270, 480), 0x00FF00u) << "the square itself, glow " << c.glow;
        // The square ends 12 pixels from the centre, so this point is 8 pixels outside it. The
        // background's green is 0x66, and the margin of 8 keeps a tiny rounding difference from
        // passing as a halo.
        EXPECT_EQ(green(pixel(270 + 20, 480)) > 0x66 + 8, c.lit) << "just beside it, glow " << c.glow;
        EXPECT_EQ(pixel(270 + 150, 480), 0x336699u) << "far from it, glow " << c.glow;
    }
}

TEST_P(FrameDrawerTest, ABoxOpenTowardTheCameraShowsItsInsideAndAClosedOneItsTop) {
    add_camera();
    auto box_mesh = std::make_unique<Mesh>();
    box_mesh->name = "box";
    box_mesh->vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    // Ten triangles make five faces. The missing one is the top at y = 1, with the corners 2, 3, 6
    // and 7, and that is the side facing the camera.
    const uint32_t sides[10][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5},
                                   {0, 5, 1}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};
    for (const auto& f : sides) box_mesh->triangles.push_back({f[0], f[1], f[2], Color{1, 0, 0}});  // red inside
    // The assets hand the mesh back as const, but the object was created non-const, so it may be
    // changed. The test needs that to put the lid on later.
    Mesh& open_box = const_cast<Mesh&>(world.assets().add(std::move(box_mesh)));
    MeshRenderer& box = world.create_object("Box").add_component<MeshRenderer>();  // lit
    box.mesh = &open_box;
    step();
    draw();
    // The box is lit, so its shade depends on the light; the checks use limits instead of exact
    // colours.
    EXPECT_GT(red(pixel(270, 480)), 0x40) << "the floor, seen from above through the open top";

    open_box.triangles.push_back({3, 2, 6, Color{0, 1, 0}});  // the lid, green
    open_box.triangles.push_back({3, 6, 7, Color{0, 1, 0}});
    // The mesh was changed after it had been drawn once. The check passes only if the drawer takes
    // in the two new triangles and does not go on with what it knew of the open box.
    draw();
    EXPECT_GT(green(pixel(270, 480)), 0x40) << "the lid covers the inside";
    EXPECT_LT(red(pixel(270, 480)), 0x10);
}

TEST_P(FrameDrawerTest, TheNearerOfTwoOverlappingMeshesShowsAndAtOneDepthTheHigherSortingOrder) {
    add_camera();
    auto square_mesh = std::make_unique<Mesh>();
    square_mesh->name = "white square";
    square_mesh->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    square_mesh->triangles = {{0, 1, 2, Color{1, 1, 1}}, {0, 2, 3, Color{1, 1, 1}}};
    const Mesh& mesh = world.assets().add(std::move(square_mesh));
    // Both squares share one white mesh, so the colour seen is that of the material.
    auto add = [&](const char* name, Color color) -> MeshRenderer& {
        MeshRenderer& square = world.create_object(name).add_component<MeshRenderer>();
        square.mesh = &mesh;
        square.material().shader = world.render().find_shader("Unlit");
        square.material().color = color;
        return square;
    };
    MeshRenderer& red_square = add("Red", {1, 0, 0});
    MeshRenderer& green_square = add("Green", {0, 1, 0});
    struct Case {
        float red_height;  ///< toward the camera, above the green square at 0
        int red_order, green_order;
        uint32_t shown;
    };
    // Depth decides first: red at height 1 shows despite its order -5 against 5, and at -1 it is
    // hidden despite 5 against -5. The order counts only at equal height, where the higher number
    // wins, also among negative ones: -3 beats -7.
    for (Case c : {Case{0, 1, 0, 0xFF0000u}, Case{0, -1, 0, 0x00FF00u}, Case{0, -3, -7, 0xFF0000u},
                   Case{1, -5, 5, 0xFF0000u}, Case{-1, 5, -5, 0x00FF00u}}) {
        red_square.transform().set_position({0, c.red_height, 0});
        red_square.sorting_order = c.red_order;
        green_square.sorting_order = c.green_order;
        step();
        draw();
        EXPECT_EQ(pixel(270, 480), c.shown)
            << "red at " << c.red_height << ", orders " << c.red_order << " and " << c.green_order;
    }
}

TEST_P(FrameDrawerTest, AnExplosionFlashesThenItsShockwaveSpreadsAndFades) {
    add_camera();
    GameObject& blast = world.create_object("Blast");
    auto& particles = blast.add_component<ParticleSystem>();
    // Particles would cover the pixels checked below, so neither a burst nor a steady stream is
    // allowed.
    particles.burst = 0;
    particles.emission_rate = 0;  // no particles: only the flash and the ring are drawn
    particles.looping = false;
    particles.flash = 2;  // 96 pixels
    particles.material().color = {1, 0.6f, 0.2f, 1};
    particles.material().shader = world.render().find_shader("FX/Additive");
    step(1, 0.01f);
    draw();
    EXPECT_GT(red(pixel(270, 480)), 0xE0) << "the flash at the centre";
    EXPECT_EQ(pixel(270 + 180, 480), 0x336699u) << "the ring has not spread yet";

    step(30, 0.01f);  // 0.31 s: the flash is gone, the ring is at about 1.8 times the radius
    draw();
    EXPECT_EQ(pixel(270, 480), 0x336699u) << "the centre is dark again";
    int brightest = 0;
    // At 1.8 times 96 pixels the ring is near 173 pixels from the centre. The search takes the
    // brightest pixel from 150 to 199, so the test does not depend on the exact radius.
    for (int x = 270 + 150; x < 270 + 200; ++x) brightest = std::max(brightest, red(pixel(x, 480)));
    EXPECT_GT(brightest, 0x33 + 16) << "the see-through ring";

    // This brings the explosion to 0.51 s, when both the flash and the ring must be gone. The
    // samples run to x = 460, still inside the camera's rectangle, where the background colour is
    // expected.
    step(20, 0.01f);
    draw();
    for (int x = 270; x < 470; x += 10) EXPECT_EQ(pixel(x, 480), 0x336699u) << "all over at " << x;
}

TEST_P(FrameDrawerTest, TheBackdropFillsTheLetterboxBarsAndScrollsWithTheBackground) {
    // With a black camera background, any pixel that is not black must come from the backdrop.
    add_camera().background = {0, 0, 0, 1};
    add_backdrop();
    step();
    draw();
    // Every fourth row gives 240 samples a column, so the limit of 24 below asks for more than a
    // tenth of them to be lit.
    auto column = [this](int x) {
        std::vector<uint32_t> out;
        for (int y = 0; y < 960; y += 4) out.push_back(pixel(x, y));
        return out;
    };
    auto lit = [](const std::vector<uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
    };
    std::vector<uint32_t> bar = column(30), play = column(270);
    EXPECT_GT(lit(bar), 24) << "the bars show the backdrop too";
    EXPECT_GT(lit(play), 24);
    int reddish = 0;
    // A pixel counts as reddish only when red leads green by more than 8, so grey or white stars
    // do not count.
    for (uint32_t p : play) reddish += red(p) > green(p) + 8;
    EXPECT_GT(reddish, 12) << "the clouds take the tinted renderer's colour";

    step(30);  // the background scrolls 0.5 units a step, past its wrap
    draw();
    // `play` still holds the column from before the steps, so equal columns would mean that the
    // backdrop stood still.
    EXPECT_NE(column(270), play) << "the layers move with the background";
}

TEST_P(FrameDrawerTest, AFrameCoversWhateverTheTargetHeldBefore) {
    // The backdrop's opaque layers stand in for clearing the screen: no pixel of the last frame may show through.
    add_camera();
    step();
    // Magenta and green differ in all three channels, so a pixel left uncovered, or covered by
    // something see-through, would come out differently. The world is not stepped between the two
    // drawings, which leaves the marker as the only difference.
    EXPECT_EQ(drawn_over(0xFF00FF), drawn_over(0x00FF00)) << "without a backdrop";
    add_backdrop();
    for (int frame = 0; frame < 5; ++frame) {
        // Seven steps scroll the background by 3.5 units, so each round tests the layers at
        // another offset, where a gap between them might open.
        step(7);
        EXPECT_EQ(drawn_over(0xFF00FF), drawn_over(0x00FF00)) << "with the backdrop, frame " << frame;
    }
}

TEST_P(FrameDrawerTest, ACaptionIsDrawnLeftOfItsTextOrWhereItsOffsetSays) {
    if (!drawer->has_font()) GTEST_SKIP() << "no DejaVu font installed (fonts-dejavu-core)";
    Text& text = add_label("Lives", "2", 40, {60, 50});
    // Counts the pixels that are not black within the rectangle, without its right and upper
    // edges. No camera or backdrop is drawn here, so only text can light them.
    auto drawn_in = [this](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) count += pixel(x, y) != 0;
        }
        return count;
    };
    struct Case {
        std::string caption;
        Vec2 offset;
        bool left, above;
    };
    // A zero offset means the usual place left of the text. With (0, 60) the caption moves to
    // about y = 540, inside the second region, and the first must be empty. The case without a
    // caption shows that the number itself reaches into neither.
    for (const Case& c : {Case{"", {}, false, false}, Case{"LIVES", {}, true, false}, Case{"LIVES", {0, 60}, false, true}}) {
        text.caption = c.caption;
        text.caption_offset = c.offset;
        step();
        draw();
        EXPECT_EQ(drawn_in(100, 460, 250, 500) > 40, c.left) << "left of the text, caption '" << c.caption << "'";
        EXPECT_EQ(drawn_in(200, 525, 340, 560) > 40, c.above) << "above it, offset " << c.offset.y;
    }
}

/// A heavy scene (the drawing benchmark's: turning meshes, a dense volley with halos, an explosion, a beam and
/// a full interface) drawn through the renderer and with the direct writes: the same picture, pixel for pixel.
class DirectDrawingTest : public testing::WorldTest {};

TEST_F(DirectDrawingTest, TheHeavySceneLooksAsTheRendererDrawsIt) {
    // This test does not use the other fixture, so it starts and stops SDL_ttf itself.
    ASSERT_EQ(TTF_Init(), 0);
    build_bench_scene(world);
    step(20);
    {
        // The inner block ends the life of the drawers and targets before TTF_Quit. The drawers
        // are declared after the targets and are therefore destroyed first.
        testing::SoftwareTarget through, direct;
        ASSERT_TRUE(through.renderer() && direct.renderer()) << SDL_GetError();
        FrameDrawer renderer_only(through.renderer()), with_canvas(direct.renderer(), direct.surface());
        // Both drawers get the world in the same state, with no step in between, so any difference
        // comes from the way of drawing.
        renderer_only.draw(world);
        with_canvas.draw(world);
        SDL_RenderFlush(through.renderer());
        SDL_RenderFlush(direct.renderer());
        // Counting the differing pixels gives one failure with their number, where a check for
        // each pixel could print half a million.
        int differ = 0;
        for (int y = 0; y < testing::SoftwareTarget::kHeight; ++y) {
            for (int x = 0; x < testing::SoftwareTarget::kWidth; ++x) differ += through.pixel(x, y) != direct.pixel(x, y);
        }
        EXPECT_EQ(differ, 0);
    }
    TTF_Quit();
}

// Runs each FrameDrawerTest for false and true and ends its name with "Renderer" or "Direct", so a
// failure tells at once which way of drawing broke.
INSTANTIATE_TEST_SUITE_P(ThroughTheRendererOrDirect, FrameDrawerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Direct" : "Renderer"; });

}  // namespace
}  // namespace astral
