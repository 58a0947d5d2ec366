#pragma once
// A collider's shape placed in world space: what the physics world tests and what bounds() describes.

#include <cstdint>

#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/physics/bounds.h"

namespace astral {

struct ColliderShape {
    enum class Kind : uint8_t { sphere, box, capsule };

    Kind kind = Kind::sphere;
    Vec3 position;          ///< world centre
    Quat rotation;          ///< world orientation
    Vec3 half_extents;      ///< box: half sizes along its own axes
    float radius = 0;       ///< sphere and capsule
    float half_length = 0;  ///< capsule: half the distance between the centres of its caps
    int axis = 1;           ///< capsule: its long axis in its own space, 0 = X, 1 = Y, 2 = Z

    bool operator==(const ColliderShape&) const = default;
    /// Every number finite.
    bool is_finite() const;
    /// World-space axis-aligned box around the shape.
    Bounds bounds() const;
};

}  // namespace astral
