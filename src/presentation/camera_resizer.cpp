/*
 * Fits the camera's pixel rectangle to the screen at the ratio of DefaultHeight to DefaultWidth.
 * start() fits once, update() compares the screen with the last fit and fits again on a change,
 * and both go through OnResize().
 */
#include "presentation/camera_resizer.h"

#include "engine/core/world.h"
#include "engine/render/render_world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(CameraResizer, ASTRAL_FIELD(DefaultHeight), ASTRAL_FIELD(DefaultWidth),
                        ASTRAL_FIELD(MainCamera));

void CameraResizer::start() {
    world().render().clear_screen();
    const Screen& screen = world().render().screen();
    OnResize(screen.width, screen.height);
}

void CameraResizer::update() {
    const Screen& screen = world().render().screen();
    // A desktop window can be resized without leaving or entering full screen: refit on either change.
    const bool resized = screen.width != FittedWidth || screen.height != FittedHeight;
    if (screen.full_screen == IsFullScreen && !resized) return;
    OnResize(screen.width, screen.height);
    IsFullScreen = screen.full_screen;
}

void CameraResizer::OnResize(int width, int height) {
    OnResize(ScreenResolution{width, height, 0});
}

void CameraResizer::OnResize(ScreenResolution windowRes) {
    // Recorded before the checks below, so that a bad size is logged once and not again in every
    // frame; the next try comes with the next change of the screen.
    FittedWidth = windowRes.width;
    FittedHeight = windowRes.height;
    Camera* camera = MainCamera.get();
    if (!camera) return;
    if (DefaultWidth <= 0 || DefaultHeight <= 0 || windowRes.width <= 0 || windowRes.height <= 0) {
        world().log().error("CameraResizer needs a positive DefaultWidth, DefaultHeight and screen size.");
        return;
    }
    const float aspect = static_cast<float>(DefaultHeight) / static_cast<float>(DefaultWidth);
    const float screen_width = static_cast<float>(windowRes.width);
    const float screen_height = static_cast<float>(windowRes.height);
    float width = screen_width;
    float height = aspect * screen_width;
    // The full width is tried first; a screen flatter than the aspect is too low for it, so the
    // height decides instead. With a DefaultWidth of 9 and a DefaultHeight of 16 on a 1920 x 1080
    // screen, 0.5625 < 1.78 gives a height of 1080, a width of 607.5 and a left edge at 656.25.
    if (screen_height / screen_width < aspect) {
        height = screen_height;
        width = screen_height / aspect;
    }
    camera->set_pixel_rect(
        {screen_width * 0.5f - width * 0.5f, screen_height * 0.5f - height * 0.5f, width, height});
}

}  // namespace astral
