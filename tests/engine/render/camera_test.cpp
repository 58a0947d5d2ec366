#include <gtest/gtest.h>

#include "engine/math/quat.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "support/test_world.h"
#include "support/vec_near.h"

namespace astral {
namespace {

using testing::expect_near;

class CameraTest : public testing::WorldTest {
protected:
    /// The game's camera: high above the field, looking straight down, drawing into the middle of the screen.
    Camera& top_down(bool orthographic) {
        GameObject& object = world.create_object("Main Camera");
        object.set_tag("MainCamera");
        object.transform().set_position({2, 20, -3});
        object.transform().set_rotation(Quat::euler(90, 0, 0));
        Camera& camera = object.add_component<Camera>();
        camera.orthographic = orthographic;
        camera.orthographic_size = 10;
        camera.set_pixel_rect({60, 100, 400, 800});
        return camera;
    }
};

TEST_F(CameraTest, WorldToScreenAndBackThroughAPixelRectangle) {
    for (bool orthographic : {true, false}) {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        Camera& camera = top_down(orthographic);
        // The point under the camera lands in the middle of the rectangle; +Z is up the screen, +X to the right.
        expect_near(camera.world_to_screen({2, 0, -3}), {260, 500, 20}, 1e-3f);
        Vec3 up = camera.world_to_screen({2, 0, 1}), right = camera.world_to_screen({6, 0, -3});
        EXPECT_GT(up.y, 500);
        EXPECT_NEAR(up.x, 260, 1e-3f);
        EXPECT_GT(right.x, 260);
        EXPECT_NEAR(right.y, 500, 1e-3f);
        for (Vec3 p : {Vec3{2, 0, -3}, Vec3{-4.5f, 0, 5}, Vec3{7, 0, -12}, Vec3{0, 3, 0}}) {
            Vec3 screen = camera.world_to_screen(p);
            expect_near(camera.screen_to_world(screen), p, 1e-3f);
        }
        world.destroy(camera.object());
        step();
    }
}

TEST_F(CameraTest, OrthographicTouchAtDepthZeroKeepsItsPlaceOnTheField) {
    // Touch steering converts a touch with depth 0: only the height may differ from the field point.
    Camera& camera = top_down(true);
    Vec3 field_point{-3, 0, 4};
    Vec3 screen = camera.world_to_screen(field_point);
    Vec3 touched = camera.screen_to_world({screen.x, screen.y, 0});
    EXPECT_NEAR(touched.x, field_point.x, 1e-3f);
    EXPECT_NEAR(touched.z, field_point.z, 1e-3f);
    // The rectangle's corners span the view: 2 × 10 units high at any depth.
    Vec3 bottom = camera.screen_to_world({60, 100, 0}), top = camera.screen_to_world({60, 900, 0});
    EXPECT_NEAR(top.z - bottom.z, 20, 1e-3f);
    EXPECT_NEAR(camera.pixels_per_unit(20), 40, 1e-3f);
}

TEST_F(CameraTest, WithoutARectangleTheCameraCoversTheScreen) {
    Camera& camera = top_down(true);
    GameObject& other = world.create_object("Other");
    Camera& plain = other.add_component<Camera>();
    world.render().screen().width = 300;
    world.render().screen().height = 600;
    EXPECT_EQ(plain.pixel_rect(), (PixelRect{0, 0, 300, 600}));
    EXPECT_EQ(camera.pixel_rect(), (PixelRect{60, 100, 400, 800}));
    EXPECT_EQ(world.render().main_camera(), &camera);
}

}  // namespace
}  // namespace astral
