#pragma once
// What the drawer can skip of a mesh and still show the same picture: the faces of a convex mesh that turn
// away from the camera lie under the faces toward it, and a convex mesh in one flat colour shows only its
// outline.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/vec.h"
#include "engine/render/mesh.h"

namespace astral {

/// Fills `normals` with the outward normal of each face of a mesh placed at `points` (one per mesh vertex, in
/// world space); false when the mesh is not convex there (some vertex lies outside a face's plane), flat, or
/// too large to tell cheaply. Faces of no area get a zero normal.
bool convex_normals(const Mesh& mesh, const std::vector<Vec3>& points, std::vector<Vec3>& normals);

/// The outward face normals of meshes at a scale, before they are turned, worked out once for each mesh and
/// scale until cleared: objects that share a mesh (a volley's bullets) share them, and turning or moving a
/// mesh keeps it convex or not.
class ConvexShapes {
public:
    /// Forgets every mesh (they may change between frames).
    void clear();
    /// convex_normals of the mesh's vertices scaled by `scale` (one normal per face, valid until the next
    /// call), or null when it is not convex there.
    const Vec3* normals(const Mesh& mesh, Vec3 scale);

private:
    struct Key {
        const Mesh* mesh;
        uint32_t scale[3];  ///< the bits of the scale's floats
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    static constexpr size_t kNotConvex = SIZE_MAX;

    std::unordered_map<Key, size_t, KeyHash> first_normal_;  ///< into normals_, or kNotConvex
    std::vector<Vec3> normals_, scaled_, face_normals_;
    Key last_key_{};
    size_t last_first_ = kNotConvex;
};

/// The area of a polygon, and of a triangle, in square pixels.
float area(const std::vector<Vec2>& polygon);
inline float area(Vec2 a, Vec2 b, Vec2 c) {
    return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
}
/// Faces of a convex mesh that turn one way never overlap on screen: when their areas add up to the outline's,
/// they cover all of it (an open mesh seen through its opening does not).
bool covers(float faces_area, float outline_area);

/// True when every face of the mesh has the same colour.
bool one_colour(const Mesh& mesh);

/// The convex hull of `points`, counter-clockwise, in place (Andrew's monotone chain), with `scratch` for
/// room; fewer than three points stay as they are.
void convex_hull(std::vector<Vec2>& points, std::vector<Vec2>& scratch);

}  // namespace astral
