/*
 * Checks face normals for convex meshes, their cache per mesh and scale, and the 2D convex hull.
 * The cube built here is the convex sample, and moving its corner 6 inward gives the dented one.
 * The cache is asked for the same scale more than once, then for another mesh, and is cleared
 * before a changed mesh is looked up again.
 */
#include "app/desktop/mesh_outline.h"

#include <gtest/gtest.h>

#include <vector>

namespace astral {
namespace {

Mesh cube() {
    Mesh mesh;
    mesh.vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // All twelve faces wind the same way: for the first, (b - a) x (c - a) is (0, 0, 4), which
    // points into the cube. The outward normals expected below are therefore the reverse of that
    // product.
    const uint32_t faces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                                   {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};
    for (const auto& f : faces) mesh.triangles.push_back({f[0], f[1], f[2], Color{1, 1, 1}});
    return mesh;
}

TEST(MeshOutlineTest, AConvexMeshHasOutwardNormalsAndADentedOneNone) {
    Mesh mesh = cube();
    std::vector<Vec3> normals;
    ASSERT_TRUE(convex_normals(mesh, mesh.vertices, normals));
    ASSERT_EQ(normals.size(), mesh.triangles.size());
    for (size_t i = 0; i < normals.size(); ++i) {
        Vec3 a = mesh.vertices[mesh.triangles[i].a];
        EXPECT_GT(dot(normals[i], a), 0.5f) << "face " << i << " points out of the cube";
    }
    std::vector<Vec3> dented = mesh.vertices;
    // The corner's sum of 0.6 falls short of the plane x + y + z = 1 through its neighbours 2, 5
    // and 7.
    dented[6] = {0.2f, 0.2f, 0.2f};  // one corner pushed inside
    EXPECT_FALSE(convex_normals(mesh, dented, normals));
}

TEST(MeshOutlineTest, ConvexShapesAreWorkedOutForEachMeshAndScaleUntilCleared) {
    Mesh mesh = cube();
    ConvexShapes shapes;
    struct Case {
        Vec3 scale;
        bool convex;
    };
    // A scale flattens the cube or mirrors it; the same scale again finds the shape worked out before.
    for (Case c : {Case{{1, 1, 1}, true}, Case{{1, 0, 1}, false}, Case{{2, 0.5f, -1}, true},
                   Case{{1, 0, 1}, false}, Case{{1, 1, 1}, true}}) {
        const Vec3* normals = shapes.normals(mesh, c.scale);
        ASSERT_EQ(normals != nullptr, c.convex)
            << "scale " << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        if (!normals) continue;
        for (size_t i = 0; i < mesh.triangles.size(); ++i) {
            Vec3 a = scale(mesh.vertices[mesh.triangles[i].a], c.scale);
            EXPECT_NEAR(normals[i].length(), 1, 1e-5f);
            // The nearest faces under scale (2, 0.5, -1) lie 0.5 from the centre, hence the limit
            // of 0.4.
            EXPECT_GT(dot(normals[i], a), 0.4f) << "face " << i << " points out of the scaled cube";
        }
    }
    Mesh other = cube();
    other.vertices[6] = {0.2f, 0.2f, 0.2f};  // dented: another mesh of its own
    EXPECT_EQ(shapes.normals(other, {1, 1, 1}), nullptr);
    mesh.vertices[6] = {0.2f, 0.2f, 0.2f};  // the mesh itself changes: it is worked out again once cleared
    shapes.clear();
    EXPECT_EQ(shapes.normals(mesh, {1, 1, 1}), nullptr);
}

TEST(MeshOutlineTest, TheHullKeepsOnlyTheOuterCornersCounterClockwise) {
    // (2, 0) lies on the bottom edge, so a point in line with two corners must go too.
    std::vector<Vec2> points{{0, 0}, {4, 0}, {2, 1}, {4, 4}, {2, 0}, {0, 4}, {1, 3}}, scratch;
    convex_hull(points, scratch);
    EXPECT_EQ(points, (std::vector<Vec2>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
}

}  // namespace
}  // namespace astral
