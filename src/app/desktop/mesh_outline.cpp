/*
 * Decides whether a placed mesh is convex, remembers the answer, and measures flat outlines so
 * that a caller can skip hidden faces. ConvexShapes::normals scales the vertices, runs
 * convex_normals once for each mesh and scale, and appends the result to one shared array, keeping
 * only its offset. The outline helpers work on their own: convex_hull builds an outline, area
 * measures it, and covers compares it with summed face areas. The cache knows a mesh by its
 * address, so clear() must run before a mesh changes.
 */
#include "app/desktop/mesh_outline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace astral {
namespace {

constexpr size_t kLargestTest = 50000;  ///< faces times vertices: past this a mesh is drawn face by face

// Positive when b lies to the left of the direction from o to a, with y up, and zero when the
// three are in line: (0,0), (1,0), (0,1) gives 1.
float cross2(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

bool convex_normals(const Mesh& mesh, const std::vector<Vec3>& points, std::vector<Vec3>& normals) {
    normals.clear();
    if (points.empty() || mesh.triangles.size() * points.size() > kLargestTest) return false;
    Vec3 center{};
    for (const Vec3& p : points) center += p;
    center = center / static_cast<float>(points.size());
    float reach = 0;
    for (const Vec3& p : points) reach = std::max(reach, (p - center).length());
    for (const Mesh::Triangle& tri : mesh.triangles) {
        if (tri.a >= points.size() || tri.b >= points.size() || tri.c >= points.size()) return false;
        Vec3 a = points[tri.a];
        Vec3 normal = cross(points[tri.b] - a, points[tri.c] - a);
        float area = normal.length();
        if (area <= 1e-12f) {
            // The placeholder keeps normals[i] matched to triangle i.
            normals.push_back({});
            continue;
        }
        normal = normal / area;
        // The slack grows with the mesh: a reach of 2 allows 0.002.
        float tolerance = reach * 1e-3f;
        float from_center = dot(normal, a - center);
        if (std::abs(from_center) <= tolerance) return false;  // a flat mesh: no side is its outside
        // The winding of the corners does not matter, since outward is taken as away from the mean
        // of the points.
        if (from_center < 0) normal = -normal;
        for (const Vec3& p : points) {
            if (dot(normal, p - a) > tolerance) return false;
        }
        normals.push_back(normal);
    }
    return true;
}

void ConvexShapes::clear() {
    first_normal_.clear();
    normals_.clear();
    last_key_ = {};
    last_first_ = kNotConvex;
}

const Vec3* ConvexShapes::normals(const Mesh& mesh, Vec3 scale) {
    Key key{&mesh, {}};
    std::memcpy(key.scale, &scale, sizeof key.scale);
    if (key != last_key_) {
        // The entry starts as kNotConvex, so a failed test is remembered too and not repeated.
        auto [found, added] = first_normal_.try_emplace(key, kNotConvex);
        if (added) {
            scaled_.resize(mesh.vertices.size());
            for (size_t i = 0; i < scaled_.size(); ++i) scaled_[i] = ::astral::scale(mesh.vertices[i], scale);
            if (convex_normals(mesh, scaled_, face_normals_)) {
                found->second = normals_.size();
                normals_.insert(normals_.end(), face_normals_.begin(), face_normals_.end());
            }
        }
        last_key_ = key;
        last_first_ = found->second;
    }
    return last_first_ == kNotConvex ? nullptr : normals_.data() + last_first_;
}

size_t ConvexShapes::KeyHash::operator()(const Key& key) const {
    uint64_t hash = reinterpret_cast<uintptr_t>(key.mesh);
    for (uint32_t bits : key.scale) hash = (hash ^ bits) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(hash ^ hash >> 29);
}

bool one_colour(const Mesh& mesh) {
    if (mesh.triangles.empty()) return false;
    const Color& first = mesh.triangles.front().color;
    return std::all_of(mesh.triangles.begin(), mesh.triangles.end(), [&](const Mesh::Triangle& tri) {
        return tri.color.r == first.r && tri.color.g == first.g && tri.color.b == first.b &&
               tri.color.a == first.a;
    });
}

float area(const std::vector<Vec2>& polygon) {
    float twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec2& p = polygon[i];
        const Vec2& q = i + 1 < polygon.size() ? polygon[i + 1] : polygon.front();
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) * 0.5f;
}

bool covers(float faces_area, float outline_area) {
    // An outline of 1000 square pixels accepts a difference of up to 1.5.
    return outline_area > 0 && std::abs(faces_area - outline_area) <= outline_area * 1e-3f + 0.5f;
}

void convex_hull(std::vector<Vec2>& points, std::vector<Vec2>& scratch) {
    if (points.size() < 3) return;
    std::sort(points.begin(), points.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<Vec2>& hull = scratch;
    hull.resize(points.size() * 2);
    size_t k = 0;
    for (const Vec2& p : points) {  // the lower chain
        while (k >= 2 && cross2(hull[k - 2], hull[k - 1], p) <= 0) --k;
        hull[k++] = p;
    }
    // The walk back starts at the point before the last, and `lower` stops it from removing the
    // finished lower chain.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {  // the upper chain
        while (k >= lower && cross2(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    // The upper chain ends on the starting point again, so that repeat is dropped.
    hull.resize(k - 1);
    points.swap(hull);
}

}  // namespace astral
