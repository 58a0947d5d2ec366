/*
 * Takes a snapshot of a camera's pose, clip range, pixel rectangle and view size, so that later
 * projections need no camera.
 */
#include "app/desktop/screen_projection.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace astral {

// half_height_ uses orthographic_ and aspect_ uses rect_, so both must stay declared after them.
ScreenProjection::ScreenProjection(const Camera& camera)
    : inverse_rotation_(camera.transform().rotation().inverse()),
      position_(camera.transform().position()),
      back_(-camera.transform().forward()),
      orthographic_(camera.orthographic),
      near_clip_(camera.near_clip),
      far_clip_(camera.far_clip),
      rect_(camera.pixel_rect()),
      half_height_(orthographic_ ? camera.orthographic_size
                                 : std::tan(camera.field_of_view * 0.5f * kDeg2Rad)),
      aspect_(rect_.width / std::max(rect_.height, 1.0f)) {}

}  // namespace astral
