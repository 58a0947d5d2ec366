#pragma once
// A camera's projection read once for a frame of drawing: the drawer projects thousands of points, and the
// camera works out its pixel rectangle, its turn and its place again for each one.

#include <algorithm>

#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/render/camera.h"

namespace astral {

class ScreenProjection {
public:
    ScreenProjection() = default;
    /// The camera as it is now; it does not follow the camera's later changes.
    explicit ScreenProjection(const Camera& camera);

    /// Camera::world_to_screen, to the bit: x, y in pixels, z the depth in front of the camera.
    Vec3 to_screen(Vec3 world) const {
        Vec3 local = rotate(inverse_rotation_, world - position_);
        float half_h = orthographic_ ? half_height_ : half_height_ * std::max(local.z, 1e-6f);
        float half_w = half_h * aspect_;
        float nx = local.x / half_w, ny = local.y / half_h;  // -1..1 across the view
        return {rect_.x + (nx + 1) * 0.5f * rect_.width, rect_.y + (ny + 1) * 0.5f * rect_.height, local.z};
    }
    /// Screen pixels covered by one world unit at `depth` (as Camera::pixels_per_unit).
    float pixels_per_unit(float depth) const {
        float half_h = orthographic_ ? half_height_ : half_height_ * std::max(depth, 1e-6f);
        return rect_.height / (2 * std::max(half_h, 1e-6f));
    }
    /// Between the camera's near and far clip.
    bool visible(float depth) const { return depth >= near_clip_ && depth <= far_clip_; }

    bool orthographic() const { return orthographic_; }
    /// Toward the camera, against its view.
    Vec3 back() const { return back_; }
    Vec3 position() const { return position_; }

private:
    Quat inverse_rotation_;  ///< world to the camera's axes
    Vec3 position_, back_{0, 0, -1};
    bool orthographic_ = true;
    float near_clip_ = 0, far_clip_ = 0;
    PixelRect rect_;
    float half_height_ = 1;  ///< of the view in world units (for a perspective camera, at depth 1)
    float aspect_ = 1;       ///< the rectangle's width over its height
};

}  // namespace astral
