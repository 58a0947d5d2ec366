#pragma once
// World placements of many transforms that share ancestors (an interface's elements under their panels),
// each ancestor worked out once instead of once per descendant and per query. The arithmetic is that of
// `Transform::position`, `rotation` and `lossy_scale`, in the same order, so the results are the same to the
// bit. A memo holds for as long as nothing moves: make a new one (or `clear` it) for each pass.

#include <utility>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace astral {

class Transform;

class PlacementMemo {
public:
    /// What a rectangle on the screen needs of a placement.
    struct Spot {
        Vec3 position;
        Vec3 scale;
    };

    /// The world position and lossy scale of `transform`.
    Spot spot_of(const Transform& transform);
    void clear() { known_.clear(); }

private:
    struct Placement {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    /// The placement of a transform that has children asked for: kept.
    Placement ancestor(const Transform& transform);
    /// The position of a local point under `up`.
    static Vec3 point_under(const Placement& up, Vec3 local) {
        return up.position + up.rotation * scale(up.scale, local);
    }

    /// The ancestors' placements worked out so far; the newest are searched first, as a depth-first walk
    /// asks again for the parent it has just seen.
    std::vector<std::pair<const Transform*, Placement>> known_;
};

}  // namespace astral
