#pragma once
// Low-poly primitives for meshes. Each primitive fits the box `size` centred on its origin; the part's
// placement then scales, rotates and moves it (and may mirror it across a plane through the mesh's origin).
// Closed primitives are closed (every edge is shared by two triangles). Every triangle is wound clockwise
// seen from outside (left-handed, Y up), so cross(b - a, c - a) points out of the shape. Flat primitives lie
// in the X-Z plane and face +Y, toward the camera that looks down.

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/render/mesh.h"

namespace astral {

struct PartPlacement {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
    Vec3 mirror{1, 1, 1};  ///< -1 on an axis mirrors the placed part across the plane where that axis is 0
    Color color = Color::white();
    bool double_sided = false;  ///< adds every triangle a second time, facing the other way
};

class MeshBuilder {
public:
    explicit MeshBuilder(Mesh& mesh) : mesh_(mesh) {}

    /// The placement and colour of the parts added from now on.
    void set_placement(const PartPlacement& placement) { placement_ = placement; }

    void box(Vec3 size);
    /// Full height at -Z, sloping down to an edge at the bottom of +Z: a nose pointing forward.
    void wedge(Vec3 size);
    /// A rectangular base at -Y and the apex at +Y.
    void pyramid(Vec3 size);
    /// An upright prism of `sides` sides (>= 3) along Y; `top` is the top's radius as a fraction of the
    /// bottom's (0 makes a cone).
    void cylinder(Vec3 size, int sides, float top = 1);
    /// A globe of `rings` (>= 2) bands from pole to pole and `segments` (>= 3) around Y.
    void sphere(Vec3 size, int rings, int segments);
    /// A flat regular polygon of `sides` (>= 3) corners; size is the extent along X and Z.
    void disc(Vec2 size, int sides);
    /// A simple polygon of (x, z) points in either order, flat (height 0) or extruded along Y by `height`.
    /// Returns false, adding nothing, when the points do not form a simple polygon.
    bool polygon(std::span<const Vec2> points, float height);
    /// Explicit triangles over `vertices`, as wound; `colors` has one colour per triangle or is empty (the
    /// placement's colour). Every index must be below vertices.size().
    void triangles(std::span<const Vec3> vertices, std::span<const std::array<uint32_t, 3>> indices,
                   std::span<const Color> colors);

private:
    /// A triangle in the primitive's own space, turned so that its front faces `outward`; a degenerate one is
    /// dropped.
    void oriented(Vec3 a, Vec3 b, Vec3 c, Vec3 outward);
    /// A convex planar face given as a ring of corners.
    void face(std::span<const Vec3> ring, Vec3 outward);
    void emit(Vec3 a, Vec3 b, Vec3 c, Color color);
    uint32_t vertex(Vec3 placed);

    struct VecHash {
        size_t operator()(const Vec3& v) const;
    };

    Mesh& mesh_;
    PartPlacement placement_;
    std::unordered_map<Vec3, uint32_t, VecHash> index_of_;
};

/// Triangulates a simple polygon of 2D points by ear clipping: index triples into `points`, each wound like
/// the polygon. Empty when the points do not form a simple polygon (fewer than 3, no area, crossing edges).
std::vector<std::array<uint32_t, 3>> triangulate_polygon(std::span<const Vec2> points);

}  // namespace astral
