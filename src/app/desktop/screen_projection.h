#pragma once
// A camera's projection read once for a frame of drawing: the drawer projects thousands of points, and the
// camera works out its pixel rectangle, its turn and its place again for each one.

#include <algorithm>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace astral {

class Camera;

/// A rotation as a 3 × 3 matrix: turning many points by one rotation costs nine products each.
class RotationMatrix {
public:
    RotationMatrix() = default;
    explicit RotationMatrix(Quat q);

    Vec3 operator*(Vec3 v) const { return {dot(rows_[0], v), dot(rows_[1], v), dot(rows_[2], v)}; }

private:
    Vec3 rows_[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
};

class ScreenProjection {
public:
    ScreenProjection() = default;
    /// The camera as it is now; it does not follow the camera's later changes.
    explicit ScreenProjection(const Camera& camera);

    /// World point to screen: x, y in pixels, z the depth in front of the camera (as
    /// Camera::world_to_screen).
    Vec3 to_screen(Vec3 world) const {
        Vec3 local = view_ * (world - position_);
        float x = local.x * pixels_x_, y = local.y * pixels_y_;
        if (!orthographic_) {
            float inverse_depth = 1 / std::max(local.z, 1e-6f);
            x *= inverse_depth;
            y *= inverse_depth;
        }
        return {center_x_ + x, center_y_ + y, local.z};
    }
    /// Screen pixels covered by one world unit at `depth` (as Camera::pixels_per_unit).
    float pixels_per_unit(float depth) const {
        if (orthographic_) return pixels_y_;
        return half_rect_height_ / std::max(half_height_ * std::max(depth, 1e-6f), 1e-6f);
    }
    /// Between the camera's near and far clip.
    bool visible(float depth) const { return depth >= near_clip_ && depth <= far_clip_; }

    bool orthographic() const { return orthographic_; }
    /// Toward the camera, against its view.
    Vec3 back() const { return back_; }
    Vec3 position() const { return position_; }

private:
    RotationMatrix view_;  ///< world to the camera's axes
    Vec3 position_, back_{0, 0, -1};
    bool orthographic_ = true;
    float near_clip_ = 0, far_clip_ = 0;
    float center_x_ = 0, center_y_ = 0;
    float pixels_x_ = 0, pixels_y_ = 0;  ///< per unit across and up (for a perspective camera, at depth 1)
    float half_height_ = 1;  ///< of the view in world units (for a perspective camera, at depth 1)
    float half_rect_height_ = 0;
};

}  // namespace astral
