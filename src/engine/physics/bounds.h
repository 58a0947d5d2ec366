#pragma once

#include "engine/math/vec.h"

namespace astral {

/// World-space axis-aligned box.
struct Bounds {
    Vec3 center;
    Vec3 extents;  ///< half sizes
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
};

}  // namespace astral
