/*
 * Registers the line component and sets points by index, growing the list with default points when
 * needed.
 */
#include "engine/render/line_renderer.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(LineRenderer, ASTRAL_FIELD(points), ASTRAL_FIELD(start_width), ASTRAL_FIELD(end_width));

void LineRenderer::set_position(size_t index, Vec3 p) {
    if (index >= points.size()) points.resize(index + 1);
    points[index] = p;
}

}  // namespace astral
