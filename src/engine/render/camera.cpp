/*
 * Converts points between world space and screen pixels by way of camera-local space, where z is
 * the depth, and a -1..1 range across the view. Both directions take the view's half height from
 * the projection and its half width from the aspect of pixel_rect(), so a point in front of the
 * camera survives the round trip if its depth is kept.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/render/render_world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Camera, ASTRAL_FIELD(orthographic), ASTRAL_FIELD(orthographic_size),
                        ASTRAL_FIELD(field_of_view), ASTRAL_FIELD(near_clip), ASTRAL_FIELD(far_clip),
                        ASTRAL_FIELD(background));

void Camera::awake() {}

PixelRect Camera::pixel_rect() const {
    if (has_rect_) return pixel_rect_;
    const Screen& s = world().render().screen();
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

float Camera::half_height_at(float depth) const {
    // Perspective at 60 degrees and depth 10 gives tan(30) * 10, about 5.77. The depth floor keeps
    // world_to_screen from dividing by zero at or behind the camera.
    return orthographic ? orthographic_size : std::tan(field_of_view * 0.5f * kDeg2Rad) * std::max(depth, 1e-6f);
}

float Camera::pixels_per_unit(float depth) const {
    // An orthographic size of 16 on 1080 pixels gives 1080 / 32 = 33.75.
    return pixel_rect().height / (2 * std::max(half_height_at(depth), 1e-6f));
}

Vec3 Camera::world_to_screen(Vec3 world) const {
    PixelRect r = pixel_rect();
    Vec3 local = transform().rotation().inverse() * (world - transform().position());
    float half_h = half_height_at(local.z);
    float half_w = half_h * (r.width / std::max(r.height, 1.0f));
    float nx = local.x / half_w, ny = local.y / half_h;  // -1..1 across the view
    return {r.x + (nx + 1) * 0.5f * r.width, r.y + (ny + 1) * 0.5f * r.height, local.z};
}

Vec3 Camera::screen_to_world(Vec3 screen) const {
    PixelRect r = pixel_rect();
    float nx = (screen.x - r.x) / std::max(r.width, 1.0f) * 2 - 1;
    float ny = (screen.y - r.y) / std::max(r.height, 1.0f) * 2 - 1;
    float depth = screen.z;
    // Nothing divides by this, so depth may reach 0, where every perspective pixel maps to the
    // camera position.
    float half_h = orthographic ? orthographic_size : std::tan(field_of_view * 0.5f * kDeg2Rad) * std::max(depth, 0.0f);
    float half_w = half_h * (r.width / std::max(r.height, 1.0f));
    Vec3 local{nx * half_w, ny * half_h, depth};
    return transform().position() + transform().rotation() * local;
}

}  // namespace astral
