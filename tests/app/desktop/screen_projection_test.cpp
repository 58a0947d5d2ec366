/*
 * Compares a ScreenProjection with the Camera it was built from, over four views and seven points.
 * The camera's own world_to_screen gives the expected position, and its z is then the depth fed to
 * the scale and visibility checks. Results must be exactly equal, with no tolerance for rounding.
 */
#include "app/desktop/screen_projection.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "support/test_world.h"

namespace astral {
namespace {

/// Bit for bit: the drawing from a frame's projection is the one its camera gives.
void expect_same(Vec3 actual, Vec3 expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

class ScreenProjectionTest : public testing::WorldTest {};

TEST_F(ScreenProjectionTest, ProjectsAndClipsAsItsCamera) {
    struct Case {
        const char* name;
        bool orthographic;
        Quat rotation;
        PixelRect rect;
    };
    const Case cases[] = {
        {"top down, orthographic", true, Quat::euler(90, 0, 0), {60, 100, 400, 800}},
        {"top down, perspective", false, Quat::euler(90, 0, 0), {60, 100, 400, 800}},
        {"tilted and turned, orthographic", true, Quat::euler(70, 25, -10), {0, 0, 540, 960}},
        {"tilted and turned, perspective, wide", false, Quat::euler(65, -30, 15), {10, 20, 1000, 500}},
    };
    // On the field, off it, behind the camera, inside its near clip, far below.
    const Vec3 points[] = {{2, 0, -3}, {-4.5f, 0, 5},  {7, 1, -12}, {0, 3, 0},
                           {1, 35, 2}, {2, 19.9f, -3}, {3, -900, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& object = world.create_object("Camera");
        // From a height of 20, the point (2, 0, -3) is 20 units straight below, and (2, 19.9, -3)
        // only 0.1.
        object.transform().set_position({2, 20, -3});
        object.transform().set_rotation(c.rotation);
        Camera& camera = object.add_component<Camera>();
        camera.orthographic = c.orthographic;
        camera.orthographic_size = 10;
        camera.field_of_view = 50;
        camera.set_pixel_rect(c.rect);
        // Built only once the rotation, lens and pixel rectangle are set, since these are the
        // values it has to agree with.
        ScreenProjection projection(camera);
        EXPECT_EQ(projection.orthographic(), c.orthographic);
        for (Vec3 p : points) {
            Vec3 expected = camera.world_to_screen(p);
            expect_same(projection.to_screen(p), expected);
            EXPECT_EQ(projection.pixels_per_unit(expected.z), camera.pixels_per_unit(expected.z));
            // Both clip distances count as visible: a depth equal to near_clip or far_clip is
            // inside.
            EXPECT_EQ(projection.visible(expected.z),
                      expected.z >= camera.near_clip && expected.z <= camera.far_clip);
        }
        // Each case makes its own camera, so the old one goes before the next is created. The
        // projection is not used past this point.
        world.destroy(object);
        step();
    }
}

}  // namespace
}  // namespace astral
