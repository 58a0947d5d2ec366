#pragma once
// A camera looking at the play field. Screen coordinates are pixels with the origin at the bottom-left, Y up.
// screen_to_world takes a depth along the view axis in front of the camera (for an orthographic camera the
// depth changes only the height of the point, not where it lies on the field).

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"

namespace astral {

struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    bool operator==(const PixelRect&) const = default;
};

class Camera : public Component {
    ASTRAL_COMPONENT(Camera, Component)
public:
    bool orthographic = true;
    float orthographic_size = 16.0f;  ///< half the view height in world units
    float field_of_view = 60.0f;      ///< vertical, degrees (perspective)
    float near_clip = 0.3f;
    float far_clip = 1000.0f;
    Color background{0, 0, 0, 1};

    /// The part of the screen this camera draws to; the whole screen until set.
    PixelRect pixel_rect() const;
    void set_pixel_rect(PixelRect rect) {
        pixel_rect_ = rect;
        has_rect_ = true;
    }

    /// World point to screen: x, y in pixels, z the depth in front of the camera.
    Vec3 world_to_screen(Vec3 world) const;
    /// Screen point (x, y in pixels, z the depth in front of the camera) to world.
    Vec3 screen_to_world(Vec3 screen) const;
    /// Screen pixels covered by one world unit at `depth` in front of the camera (sizes of lines, particles).
    float pixels_per_unit(float depth) const;

protected:
    void awake() override;

private:
    float half_height_at(float depth) const;
    PixelRect pixel_rect_;
    bool has_rect_ = false;
};

}  // namespace astral
