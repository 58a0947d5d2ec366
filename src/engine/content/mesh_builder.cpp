/*
 * Builds triangle meshes from simple shapes. Each primitive computes corners in its own space and
 * passes them through face or oriented, which fix the winding from an outward direction, to emit,
 * which applies the current placement and stores the triangles. Corners are merged through a map
 * from exact position to index, so neighbouring faces share vertices only if they compute
 * identical coordinates. The placement is read when a triangle is emitted, so it must be set
 * before the shape is added. Polygon caps come from ear clipping.
 */
#include "engine/content/mesh_builder.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace astral {
namespace {

// Compared with twice an area in triangulate_polygon, but with the squared length of a cross
// product in oriented. There it drops triangles whose cross product is at most 1e-6 long, an area
// of 5e-7.
constexpr float kDegenerateArea = 1e-12f;

// Positive when b lies counter-clockwise from a, zero when they are parallel.
float cross2(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

/// Twice the signed area: positive when the points turn counter-clockwise (x right, z up).
float signed_area2(std::span<const Vec2> points) {
    float sum = 0;
    // For the unit square (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1 and 0, giving 2. An
    // empty span never enters the loop, so the remainder by zero is not evaluated.
    for (size_t i = 0; i < points.size(); ++i) sum += cross2(points[i], points[(i + 1) % points.size()]);
    return sum;
}

// Each segment's ends must lie strictly on opposite sides of the other. A zero means an end
// touches the other line, which is not counted as a crossing.
bool segments_cross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    float d1 = cross2(b - a, c - a), d2 = cross2(b - a, d - a);
    float d3 = cross2(d - c, a - c), d4 = cross2(d - c, b - c);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool has_crossing_edges(std::span<const Vec2> points) {
    size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // Starts at i + 2 because edges i and i + 1 share a corner. Each pair of edges is tested
        // once, so the cost grows with the square of the corner count.
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
            if (segments_cross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n])) return true;
        }
    }
    return false;
}

/// Inside or on the edge of the triangle abc wound by `sign`.
bool in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c, float sign) {
    return cross2(b - a, p - a) * sign >= 0 && cross2(c - b, p - b) * sign >= 0 &&
           cross2(a - c, p - c) * sign >= 0;
}

Vec3 centroid(std::span<const Vec3> ring) {
    Vec3 sum{};
    for (Vec3 p : ring) sum += p;
    return sum / static_cast<float>(ring.size());
}

/// A point on the ellipse of radii rx, rz at angle `turn` (a fraction of a full circle, from +Z toward +X).
Vec3 on_ellipse(double turn, float rx, float y, float rz) {
    // Turn 0 is +Z and a quarter turn is +X.
    double angle = turn * 2 * std::numbers::pi;
    return {static_cast<float>(std::sin(angle)) * rx, y, static_cast<float>(std::cos(angle)) * rz};
}

}  // namespace

// Cuts off one corner at a time until three remain. The unit square, counter-clockwise, first
// yields {3, 0, 1} and then the remaining {1, 2, 3}.
std::vector<std::array<uint32_t, 3>> triangulate_polygon(std::span<const Vec2> points) {
    std::vector<std::array<uint32_t, 3>> out;
    float area2 = signed_area2(points);
    if (points.size() < 3 || std::fabs(area2) <= kDegenerateArea || has_crossing_edges(points)) return out;
    // With this factor a convex corner has a positive turn whichever way the points run.
    float sign = area2 > 0 ? 1.0f : -1.0f;
    std::vector<uint32_t> left(points.size());
    for (uint32_t i = 0; i < left.size(); ++i) left[i] = i;
    while (left.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < left.size() && !clipped; ++i) {
            uint32_t prev = left[(i + left.size() - 1) % left.size()], cur = left[i],
                     next = left[(i + 1) % left.size()];
            Vec2 a = points[prev], b = points[cur], c = points[next];
            float turn = cross2(b - a, c - b) * sign;
            if (turn == 0) {  // a straight-through corner adds no triangle
                left.erase(left.begin() + static_cast<ptrdiff_t>(i));
                clipped = true;
                continue;
            }
            // A reflex corner can't be an ear, since its triangle would lie outside the polygon.
            if (turn < 0) continue;
            bool blocked = false;
            // An ear may be cut only if no other remaining corner lies in it; otherwise the
            // triangle would cover space outside the polygon.
            for (uint32_t other : left) {
                if (other == prev || other == cur || other == next) continue;
                if (in_triangle(points[other], a, b, c, sign)) blocked = true;
            }
            if (blocked) continue;
            out.push_back({prev, cur, next});
            left.erase(left.begin() + static_cast<ptrdiff_t>(i));
            clipped = true;
        }
        // No corner could be removed, so another pass would loop forever. The triangles found so
        // far are discarded, as callers read an empty result as failure.
        if (!clipped) return {};
    }
    out.push_back({left[0], left[1], left[2]});
    return out;
}

// Hashes the raw bits of the floats, so 0 and -0 would hash differently although they compare
// equal; vertex removes -0 before the lookup.
size_t MeshBuilder::VecHash::operator()(const Vec3& v) const {
    uint32_t bits[3];
    std::memcpy(&bits[0], &v.x, 4);
    std::memcpy(&bits[1], &v.y, 4);
    std::memcpy(&bits[2], &v.z, 4);
    return (size_t{bits[0]} * 73856093u) ^ (size_t{bits[1]} * 19349663u) ^ (size_t{bits[2]} * 83492791u);
}

// Matching is exact, without a tolerance. The map starts empty, so points already in the mesh when
// the builder was made are not reused.
uint32_t MeshBuilder::vertex(Vec3 placed) {
    placed = placed + Vec3{0, 0, 0};  // -0 becomes 0, so equal points share one vertex
    // The index is the vertex count before the push, which is where a new point will land.
    auto [it, added] = index_of_.try_emplace(placed, static_cast<uint32_t>(mesh_.vertices.size()));
    if (added) mesh_.vertices.push_back(placed);
    return it->second;
}

// Scales, rotates and moves the point, then mirrors it, so the mirror plane passes through the
// mesh's origin and not the part's.
void MeshBuilder::emit(Vec3 a, Vec3 b, Vec3 c, Color color) {
    const PartPlacement& p = placement_;
    auto place = [&](Vec3 local) {
        return astral::scale(p.position + p.rotation * astral::scale(local, p.scale), p.mirror);
    };
    // Each negative factor reverses the winding and two cancel out: a mirror of (-1, 1, 1) with a
    // positive scale gives a negative product, and so does a single negative scale.
    float handedness = p.scale.x * p.scale.y * p.scale.z * p.mirror.x * p.mirror.y * p.mirror.z;
    uint32_t ia = vertex(place(a)), ib = vertex(place(b)), ic = vertex(place(c));
    if (handedness < 0) std::swap(ib, ic);  // a mirror turns the winding over
    mesh_.triangles.push_back({ia, ib, ic, color});
    if (p.double_sided) mesh_.triangles.push_back({ia, ic, ib, color});
}

// Swapping b and c reverses the normal, so callers may list corners in either order. The size test
// happens before the placement's scale is applied.
void MeshBuilder::oriented(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
    Vec3 normal = cross(b - a, c - a);
    if (normal.sqr_length() <= kDegenerateArea) return;
    if (dot(normal, outward) < 0) std::swap(b, c);
    emit(a, b, c, placement_.color);
}

void MeshBuilder::face(std::span<const Vec3> ring, Vec3 outward) {
    // A fan from ring[0]: n corners give n - 2 triangles, and fewer than three give none. The fan
    // covers the ring correctly only if it is convex.
    for (size_t i = 1; i + 1 < ring.size(); ++i) oriented(ring[0], ring[i], ring[i + 1], outward);
}

void MeshBuilder::box(Vec3 size) {
    Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            static constexpr float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            std::array<Vec3, 4> ring;
            for (int i = 0; i < 4; ++i) {
                float s[3];
                // The face is fixed on `axis` while the corners run over the other two axes. For
                // axis 0 and side 1 the first corner is (h.x, -h.y, -h.z).
                s[axis] = side;
                s[(axis + 1) % 3] = kCorners[i][0];
                s[(axis + 2) % 3] = kCorners[i][1];
                ring[i] = {s[0] * h.x, s[1] * h.y, s[2] * h.z};
            }
            // The box is centred on the origin, so the direction to a face's centre points
            // outward.
            face(ring, centroid(ring));
        }
    }
}

void MeshBuilder::wedge(Vec3 size) {
    Vec3 h = size * 0.5f;
    Vec3 b0{-h.x, -h.y, -h.z}, b1{h.x, -h.y, -h.z}, b2{h.x, -h.y, h.z}, b3{-h.x, -h.y, h.z};
    Vec3 t0{-h.x, h.y, -h.z}, t1{h.x, h.y, -h.z};
    face(std::array{b0, b1, b2, b3}, {0, -1, 0});
    face(std::array{b0, b1, t1, t0}, {0, 0, -1});
    // The slope runs along (0, -size.y, size.z), and its dot product with (0, size.z, size.y) is
    // zero.
    face(std::array{t0, t1, b2, b3}, {0, size.z, size.y});  // the slope's own normal
    face(std::array{b0, b3, t0}, {-1, 0, 0});
    face(std::array{b1, b2, t1}, {1, 0, 0});
}

void MeshBuilder::pyramid(Vec3 size) {
    Vec3 h = size * 0.5f;
    std::array<Vec3, 4> base{Vec3{-h.x, -h.y, -h.z}, Vec3{h.x, -h.y, -h.z}, Vec3{h.x, -h.y, h.z},
                             Vec3{-h.x, -h.y, h.z}};
    Vec3 apex{0, h.y, 0};
    face(base, {0, -1, 0});
    for (size_t i = 0; i < base.size(); ++i) {
        std::array<Vec3, 3> side{base[i], base[(i + 1) % base.size()], apex};
        // The origin lies inside the pyramid, so the vector to a side's centre has a positive dot
        // product with that side's outward normal.
        face(side, centroid(side));
    }
}

// At `top` 0 the upper corners fall on one point, and each side quad keeps only its first
// triangle. Negative sines times 0 give -0 there, which vertex turns into 0 so the tip stays a
// single vertex.
void MeshBuilder::cylinder(Vec3 size, int sides, float top) {
    assert(sides >= 3);
    Vec3 h = size * 0.5f;
    std::vector<Vec3> bottom(sides), upper(sides);
    for (int i = 0; i < sides; ++i) {
        double turn = static_cast<double>(i) / sides;
        bottom[i] = on_ellipse(turn, h.x, -h.y, h.z);
        upper[i] = on_ellipse(turn, h.x * top, h.y, h.z * top);
    }
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        std::array<Vec3, 4> side{bottom[i], bottom[j], upper[j], upper[i]};
        Vec3 middle = centroid(side);
        // The height is left out, since for a side that leans the horizontal direction from the
        // axis is enough to tell outside from inside.
        face(side, {middle.x, 0, middle.z});
    }
    face(bottom, {0, -1, 0});
    face(upper, {0, 1, 0});  // a cone's top is a point: its triangles are dropped
}

void MeshBuilder::sphere(Vec3 size, int rings, int segments) {
    assert(rings >= 2 && segments >= 3);
    Vec3 h = size * 0.5f;
    auto point = [&](int ring, int segment) {
        // The poles are returned exactly: the sine of a rounded pi is not quite 0 and would give
        // each segment its own pole vertex.
        if (ring == 0) return Vec3{0, h.y, 0};
        if (ring == rings) return Vec3{0, -h.y, 0};
        double polar = std::numbers::pi * ring / rings;
        float band = static_cast<float>(std::sin(polar));
        float y = static_cast<float>(std::cos(polar)) * h.y;
        // The remainder makes the last segment end on the very coordinates where the first began,
        // which closes the seam.
        return on_ellipse(static_cast<double>(segment % segments) / segments, h.x * band, y, h.z * band);
    };
    for (int ring = 0; ring < rings; ++ring) {
        for (int segment = 0; segment < segments; ++segment) {
            std::array<Vec3, 4> quad{point(ring, segment), point(ring, segment + 1),
                                     point(ring + 1, segment + 1), point(ring + 1, segment)};
            // At the poles two corners coincide and one of the quad's triangles is dropped. Four
            // rings and eight segments give 16 triangles at the poles and 32 between, 48 in all.
            face(quad, centroid(quad));
        }
    }
}

void MeshBuilder::disc(Vec2 size, int sides) {
    assert(sides >= 3);
    std::vector<Vec3> ring(sides);
    for (int i = 0; i < sides; ++i)
        ring[i] = on_ellipse(static_cast<double>(i) / sides, size.x * 0.5f, 0, size.y * 0.5f);
    face(ring, {0, 1, 0});
}

bool MeshBuilder::polygon(std::span<const Vec2> points, float height) {
    // Triangulated before anything is emitted, so a refused polygon leaves the mesh untouched.
    std::vector<std::array<uint32_t, 3>> caps = triangulate_polygon(points);
    if (caps.empty()) return false;
    float half = height * 0.5f;
    // The second coordinate of a point is its z, not its height.
    auto at = [&](uint32_t i, float y) { return Vec3{points[i].x, y, points[i].y}; };
    for (const auto& t : caps) oriented(at(t[0], half), at(t[1], half), at(t[2], half), {0, 1, 0});
    if (height <= 0) return true;
    for (const auto& t : caps) oriented(at(t[0], -half), at(t[1], -half), at(t[2], -half), {0, -1, 0});
    float sign = signed_area2(points) > 0 ? 1.0f : -1.0f;
    for (uint32_t i = 0; i < points.size(); ++i) {
        uint32_t j = (i + 1) % static_cast<uint32_t>(points.size());
        Vec2 edge = points[j] - points[i];
        std::array<Vec3, 4> wall{at(i, -half), at(j, -half), at(j, half), at(i, half)};
        // For a counter-clockwise outline the outside lies to the right of each edge: edge (1, 0)
        // gives (0, 0, -1). `sign` turns this round for a clockwise one.
        face(wall, Vec3{edge.y, 0, -edge.x} * sign);
    }
    return true;
}

void MeshBuilder::triangles(std::span<const Vec3> vertices, std::span<const std::array<uint32_t, 3>> indices,
                            std::span<const Color> colors) {
    assert(colors.empty() || colors.size() == indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        const auto& t = indices[i];
        assert(t[0] < vertices.size() && t[1] < vertices.size() && t[2] < vertices.size());
        // Goes straight to emit, so the given winding is kept and thin triangles are not dropped;
        // a mirroring placement still reverses them.
        emit(vertices[t[0]], vertices[t[1]], vertices[t[2]], colors.empty() ? placement_.color : colors[i]);
    }
}

}  // namespace astral
