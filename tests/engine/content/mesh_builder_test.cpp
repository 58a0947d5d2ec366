/*
 * Builds solids and flat shapes with MeshBuilder and judges the result by geometry instead of by
 * stored vertex lists. The helpers measure a finished mesh: enclosed volume, edge pairing, bounds
 * and triangle normals. Together they catch holes, flipped faces and wrong sizes while leaving the
 * builder free to choose its vertex order. The later tests cover placement, two-sided sheets and
 * the polygons that triangulation refuses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <numbers>

#include "engine/content/mesh_builder.h"

namespace astral {
namespace {

// The normal is left unnormalised: its direction follows the winding a, b, c and its length is
// twice the triangle's area, which the flat shape test uses to add up areas.
Vec3 normal_of(const Mesh& mesh, const Mesh::Triangle& t) {
    const Vec3 &a = mesh.vertices[t.a], &b = mesh.vertices[t.b], &c = mesh.vertices[t.c];
    return cross(b - a, c - a);
}

/// Signed volume enclosed by the triangles: positive when they are wound outward.
float volume(const Mesh& mesh) {
    double sum = 0;
    for (const Mesh::Triangle& t : mesh.triangles) {
        // Each term is six times the signed volume of the tetrahedron from the origin to the
        // triangle. On a closed mesh the parts outside the solid cancel, so it does not matter
        // where the origin lies.
        sum += dot(mesh.vertices[t.a], cross(mesh.vertices[t.b], mesh.vertices[t.c]));
    }
    return static_cast<float>(sum / 6);
}

/// Closed and consistently wound: every edge a->b is met by exactly one b->a.
bool is_closed(const Mesh& mesh) {
    // Edges are keyed by vertex index, not position, so faces must share vertices: two vertices at
    // the same place would leave both edges without a partner.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (const Mesh::Triangle& t : mesh.triangles) {
        ++edges[{t.a, t.b}];
        ++edges[{t.b, t.c}];
        ++edges[{t.c, t.a}];
    }
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        // A count above one means two triangles run along the edge in the same direction, as when
        // one of them is flipped; a missing reverse means a hole. A mesh without triangles passes,
        // so callers also check count or volume.
        if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
    }
    return true;
}

// Expects the mesh to be centred on the origin, with half as its extent to either side. All
// vertices count, including those no triangle uses.
void expect_bounds(const Mesh& mesh, Vec3 half) {
    // The limits start inside out so that the first vertex replaces both; an empty mesh keeps them
    // and fails.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (Vec3 v : mesh.vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    EXPECT_NEAR(hi.x, half.x, 1e-5f);
    EXPECT_NEAR(hi.y, half.y, 1e-5f);
    EXPECT_NEAR(hi.z, half.z, 1e-5f);
    EXPECT_NEAR(lo.x, -half.x, 1e-5f);
    EXPECT_NEAR(lo.y, -half.y, 1e-5f);
    EXPECT_NEAR(lo.z, -half.z, 1e-5f);
}

const float kHexagonArea = 1.5f * std::numbers::sqrt3_v<float>;                   // unit circumradius
const std::vector<Vec2> kLShape{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};  // area 3

// Moves the L from the range 0 to 2 to the range -1 to 1, because expect_bounds needs shapes that
// are symmetric about the origin.
std::vector<Vec2> centred(std::vector<Vec2> points) {
    for (Vec2& p : points) p = p - Vec2{1, 1};
    return points;
}

struct Solid {
    const char* label;
    std::function<void(MeshBuilder&)> build;
    size_t triangles;
    float volume;
    Vec3 half_size;
};

// The expected numbers follow from the shapes. The hexagonal prism has 6 x 2 side triangles and 2
// x 4 cap triangles, 20 in all; the cone of height 3 has a third of base times height, which is
// again the hexagon's area. The L has 6 x 2 side and 2 x 4 cap triangles.
TEST(MeshBuilderTest, SolidsAreClosedWoundOutwardAndFitTheirSize) {
    // clang-format off
    const Solid solids[] = {
        {"box",             [](MeshBuilder& b) { b.box({1, 2, 3}); },              12, 6,            {0.5f, 1, 1.5f}},
        {"wedge",           [](MeshBuilder& b) { b.wedge({2, 1, 4}); },            8,  4,            {1, 0.5f, 2}},
        {"pyramid",         [](MeshBuilder& b) { b.pyramid({2, 3, 2}); },          6,  4,            {1, 1.5f, 1}},
        {"hexagonal prism", [](MeshBuilder& b) { b.cylinder({2, 1, 2}, 6); },      20, kHexagonArea, {0.8660254f, 0.5f, 1}},
        {"cone",            [](MeshBuilder& b) { b.cylinder({2, 3, 2}, 6, 0); },   10, kHexagonArea, {0.8660254f, 1.5f, 1}},
        {"octahedron",      [](MeshBuilder& b) { b.sphere({2, 2, 2}, 2, 4); },     8,  4.0f / 3,     {1, 1, 1}},
        {"extruded L",      [](MeshBuilder& b) { b.polygon(centred(kLShape), 1); }, 20, 3,            {1, 0.5f, 1}},
    };
    // clang-format on
    for (const Solid& s : solids) {
        SCOPED_TRACE(s.label);
        Mesh mesh;
        MeshBuilder builder(mesh);
        s.build(builder);
        EXPECT_EQ(mesh.triangles.size(), s.triangles);
        EXPECT_TRUE(is_closed(mesh));
        EXPECT_NEAR(volume(mesh), s.volume, 1e-4f);
        expect_bounds(mesh, s.half_size);
    }
}

TEST(MeshBuilderTest, FlatShapesFaceUpWhicheverWayTheirPointsTurn) {
    std::vector<Vec2> clockwise(kLShape.rbegin(), kLShape.rend());
    for (const std::vector<Vec2>& points : {kLShape, clockwise}) {
        Mesh mesh;
        // Height 0 must give a single sheet without an underside: a downward triangle would fail
        // the normal check, and a second layer would double the area of 3.
        ASSERT_TRUE(MeshBuilder(mesh).polygon(points, 0));
        float area = 0;
        for (const Mesh::Triangle& t : mesh.triangles) {
            Vec3 n = normal_of(mesh, t);
            EXPECT_GT(n.y, 0);
            area += n.length() / 2;
        }
        EXPECT_NEAR(area, 3, 1e-5f);
    }
    Mesh disc;
    MeshBuilder(disc).disc({2, 2}, 6);
    ASSERT_EQ(disc.triangles.size(), 4u);
    for (const Mesh::Triangle& t : disc.triangles) EXPECT_GT(normal_of(disc, t).y, 0);
}

TEST(MeshBuilderTest, PlacementMirrorAndBackFacesKeepTheWindingRight) {
    Mesh mesh;
    MeshBuilder builder(mesh);
    PartPlacement placement;
    placement.position = {2, 0, 0};
    placement.rotation = Quat::euler(0, 90, 0);
    placement.scale = {1, 1, -1};  // a negative scale turns the part inside out unless the winding follows
    placement.mirror = {-1, 1, 1};
    placement.color = {1, 0, 0, 1};
    builder.set_placement(placement);
    // The box's length of 3 lies along Z, and the yaw of 90 turns it onto X. Around x = 2 it spans
    // 0.5 to 3.5, and the mirror makes that -3.5 to -0.5, hence the 1.5 allowed around -2 below.
    builder.box({1, 1, 3});
    EXPECT_TRUE(is_closed(mesh));
    EXPECT_NEAR(volume(mesh), 3, 1e-4f);
    for (Vec3 v : mesh.vertices) EXPECT_NEAR(v.x, -2, 1.5f + 1e-5f) << "turned along X, then mirrored to -X";
    for (const Mesh::Triangle& t : mesh.triangles) EXPECT_EQ(t.color, (Color{1, 0, 0, 1}));

    Mesh two_sided;
    MeshBuilder sheet(two_sided);
    sheet.set_placement({.double_sided = true});
    sheet.disc({1, 1}, 4);
    int down = 0;
    // Adds 1 for each triangle that faces down. Four corners need two triangles a side, so a
    // double-sided sheet has four, two of them facing down.
    for (const Mesh::Triangle& t : two_sided.triangles) down += normal_of(two_sided, t).y < 0;
    EXPECT_EQ(two_sided.triangles.size(), 4u);
    EXPECT_EQ(down, 2);
}

TEST(MeshBuilderTest, OnlySimplePolygonsAreTriangulated) {
    const std::vector<Vec2> bad[] = {
        {{0, 0}, {1, 0}},                  // too few points
        {{0, 0}, {1, 0}, {2, 0}},          // no area
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}},  // crossing edges
    };
    for (const auto& points : bad) EXPECT_TRUE(triangulate_polygon(points).empty());
    // The point (1, 0) lies on the line between its neighbours but is kept as a corner: five
    // points give 5 - 2 = 3 triangles, where dropping it would give 2.
    const std::vector<Vec2> with_straight_corner{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_EQ(triangulate_polygon(with_straight_corner).size(), 3u);
}

}  // namespace
}  // namespace astral
