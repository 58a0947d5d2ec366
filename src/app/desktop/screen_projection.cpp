#include "app/desktop/screen_projection.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"

namespace astral {

RotationMatrix::RotationMatrix(Quat q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    rows_[0] = {1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)};
    rows_[1] = {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)};
    rows_[2] = {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)};
}

ScreenProjection::ScreenProjection(const Camera& camera)
    : view_(camera.transform().rotation().inverse()),
      position_(camera.transform().position()),
      back_(-camera.transform().forward()),
      orthographic_(camera.orthographic),
      near_clip_(camera.near_clip),
      far_clip_(camera.far_clip) {
    PixelRect rect = camera.pixel_rect();
    center_x_ = rect.x + rect.width * 0.5f;
    center_y_ = rect.y + rect.height * 0.5f;
    half_rect_height_ = rect.height * 0.5f;
    half_height_ =
        orthographic_ ? camera.orthographic_size : std::tan(camera.field_of_view * 0.5f * kDeg2Rad);
    half_height_ = std::max(half_height_, 1e-6f);
    float half_width = half_height_ * (rect.width / std::max(rect.height, 1.0f));
    pixels_x_ = half_width > 0 ? rect.width * 0.5f / half_width : 0;
    pixels_y_ = half_rect_height_ / half_height_;
}

}  // namespace astral
