/*
 * Checks two components on the main camera: one fits its picture to the screen, the other shakes
 * it. The fitting tests change the screen, run a step and read the camera's pixel rectangle. The
 * shake tests call SetShake and follow the camera's distance from its rest position through full
 * strength, damping and rest. Both use the same camera object, placed at a known height.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "presentation/camera_resizer.h"
#include "presentation/camera_shaker.h"
#include "support/test_world.h"

namespace astral {
namespace {

class CameraFittingTest : public astral::testing::WorldTest {
protected:
    // Declared before camera, which is initialised from a component of this object.
    GameObject& cameraObject = make_camera_object();
    Camera& camera = *cameraObject.get_component<Camera>();

    GameObject& make_camera_object() {
        GameObject& object = world.create_object("Main Camera");
        object.set_tag("MainCamera");
        object.transform().set_position({0, 20, 0});
        object.add_component<Camera>();
        return object;
    }
    CameraResizer& add_resizer(int width, int height) {
        world.render().screen() = Screen{width, height, false};
        CameraResizer& resizer = cameraObject.add_component<CameraResizer>();
        // The two values act as a ratio, 9 to 16, and not as a size in pixels.
        resizer.DefaultWidth = 9;
        resizer.DefaultHeight = 16;
        resizer.MainCamera = camera;
        return resizer;
    }
};

struct FitCase {
    int width, height;
    PixelRect expected;
};

TEST_F(CameraFittingTest, FitsTheLargestCentredPortraitRectangle) {
    // At 1080 x 2400 the full width allows a height of 1080 * 16 / 9 = 1920, and the 480 left over
    // is split into 240 above and below. At 1440 x 1440 the height is the limit: the width is 810
    // and each side gets 315. Fractions are kept, as the last case shows.
    const FitCase cases[] = {
        {1080, 2400, {0, 240, 1080, 1920}},  // taller: bars above and below
        {1440, 1440, {315, 0, 810, 1440}},   // wider: bars left and right
        {540, 960, {0, 0, 540, 960}},        // exactly the target
        {2400, 1080, {896.25f, 0, 607.5f, 1080}},
    };
    // Starts at a size none of the cases uses, so the first one is a change too.
    add_resizer(1, 1);
    step();
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        world.render().screen() = Screen{c.width, c.height, false};
        step();
        EXPECT_EQ(camera.pixel_rect(), c.expected);
    }
}

TEST_F(CameraFittingTest, FitsAtCreationClearsTheScreenAndRefitsWhenFullScreenChanges) {
    add_resizer(1080, 2400);
    world.render().screen().full_screen = true;
    step();
    EXPECT_TRUE(world.render().take_clear_request());
    EXPECT_EQ(camera.pixel_rect(), (PixelRect{0, 240, 1080, 1920}));

    // A rectangle no fit would produce. It survives the next step only if the resizer leaves the
    // camera alone while the screen stays the same.
    camera.set_pixel_rect({1, 2, 3, 4});
    step();
    EXPECT_EQ(camera.pixel_rect(), (PixelRect{1, 2, 3, 4})) << "nothing changed: no new fit";

    world.render().screen() = Screen{1440, 1440, false};
    step();
    EXPECT_EQ(camera.pixel_rect(), (PixelRect{315, 0, 810, 1440}));
}

class CameraShakeTest : public CameraFittingTest {
protected:
    CameraShaker& shaker = cameraObject.add_component<CameraShaker>();
    // Must match the position make_camera_object gives the camera, as the offsets are measured
    // from here.
    const Vec3 rest{0, 20, 0};

    /// Largest offset from the rest position over frames while `seconds` of game time pass.
    float largest_offset(float seconds) {
        float largest = 0;
        // The small margin keeps rounding in the summed time from adding one frame too many.
        double end = world.time_precise() + seconds - 1e-6;
        while (world.time_precise() < end) {
            step();
            Vec3 offset = cameraObject.transform().position() - rest;
            EXPECT_EQ(offset.y, 0) << "a shake stays in the X-Z plane";
            largest = std::max({largest, std::abs(offset.x), std::abs(offset.z)});
        }
        return largest;
    }
};

TEST_F(CameraShakeTest, ShakesAtFullStrengthThenDiesDownThenRests) {
    step();
    // Strength 0.5, 0.2 s at full strength, then 1 s of damping. The windows below follow each
    // other: after 0.7 s half of the damping is left, so the offset stays under half strength, and
    // after 1.1 s only a tenth is left.
    shaker.SetShake(0.5f, 0.2f, 1.0f);
    const float full = largest_offset(0.2f);
    EXPECT_GT(full, 0.05f);
    EXPECT_LE(full, 0.5f * 1.05f);
    EXPECT_GT(largest_offset(0.5f), 0.0f);
    EXPECT_LT(largest_offset(0.4f), 0.5f * 0.5f) << "dying down";
    EXPECT_LT(largest_offset(0.1f), 0.5f * 0.1f + 1e-3f) << "about 0 at the end";
    // Two more frames carry the shake past its end, after which the camera must be exactly at
    // rest.
    largest_offset(0.04f);
    EXPECT_EQ(cameraObject.transform().position(), rest);
    EXPECT_EQ(largest_offset(0.2f), 0.0f);
}

TEST_F(CameraShakeTest, AZeroDurationShakeDiesDownFromTheDampingLeftBefore) {
    step();
    shaker.SetShake(0.5f, 0, 1.0f);
    EXPECT_EQ(largest_offset(1.1f), 0.0f) << "nothing left to die down from";

    // After this 0.1 s the damping has not been used up, so the zero-duration shake that follows
    // has something to die down from. Only its upper limit is checked.
    shaker.SetShake(0.5f, 0.1f, 1.0f);
    largest_offset(0.1f);
    shaker.SetShake(0.5f, 0, 1.0f);
    EXPECT_LE(largest_offset(1.1f), 0.5f * 1.05f);
}

TEST_F(CameraShakeTest, EveryFrameOverwritesThePositionFromTheRest) {
    step();
    shaker.SetShake(0.5f, 0.1f, 0.1f);
    // Moves the camera away during the shake. The next frame sets it from the rest position again,
    // so Y is back at 20 at once, while X and Z may still be shaking.
    cameraObject.transform().set_position({3, 3, 3});
    step();
    EXPECT_EQ(cameraObject.transform().position().y, 20);
    run_for(0.3f);
    // The shake has ended by now, 0.2 s in all, but a moved camera is still put back. Other code
    // therefore can't move a camera that carries the shaker just by setting its position.
    cameraObject.transform().set_position({3, 3, 3});
    step();
    EXPECT_EQ(cameraObject.transform().position(), rest);
}

}  // namespace
}  // namespace astral
