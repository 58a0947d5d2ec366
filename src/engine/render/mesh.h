#pragma once
// Low-poly meshes defined in content/: positions and triangles with a colour per triangle.

#include <cstdint>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/vec.h"

namespace astral {

class Mesh : public Asset {
public:
    static constexpr AssetKind asset_kind = AssetKind::mesh;
    AssetKind kind() const override { return asset_kind; }

    struct Triangle {
        uint32_t a, b, c;
        Color color;  ///< multiplied by the material colour
    };
    std::vector<Vec3> vertices;
    std::vector<Triangle> triangles;
};

}  // namespace astral
