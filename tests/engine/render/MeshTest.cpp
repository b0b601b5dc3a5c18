/*
 * Checks the rules a Mesh keeps for its own data, without a world or a device. Setting the
 * vertices recomputes the bounds, setting indices is refused unless they form triangles over the
 * present vertices, and an accepted write raises the change version.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace bl;

TEST(Mesh, BoundsFollowTheVertices) {
    Mesh mesh("Triangle");
    EXPECT_EQ(mesh.LocalBounds().extents, Vector3(0.0f));
    // The smallest and largest value on each axis come from different vertices: x from the first
    // two, y from the last two. No single vertex is a corner of the box.
    mesh.SetVertices({{-1, 0, 2}, {3, 4, 2}, {1, -2, 6}});
    EXPECT_EQ(mesh.LocalBounds().Min(), Vector3(-1, -2, 2));
    EXPECT_EQ(mesh.LocalBounds().Max(), Vector3(3, 4, 6));
    // An emptied mesh must go back to zero extents instead of keeping the old box.
    mesh.SetVertices({});
    EXPECT_EQ(mesh.LocalBounds().extents, Vector3(0.0f));
}

TEST(Mesh, RejectsIndicesThatDoNotMakeTriangles) {
    Mesh mesh("Triangle");
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(mesh.SetIndices({0, 1, 2}));
    // Two indices are not a multiple of three.
    EXPECT_FALSE(mesh.SetIndices({0, 1}));
    // The count is right, but three vertices allow only the indices 0 to 2.
    EXPECT_FALSE(mesh.SetIndices({0, 1, 3}));
    EXPECT_EQ(mesh.Indices(), (std::vector<std::uint32_t>{0, 1, 2})) << "a rejected list changes nothing";
    EXPECT_EQ(mesh.TriangleCount(), 1u);
}

TEST(Mesh, ChangeVersionGrowsOnEveryWriteAndOnlyThen) {
    Mesh mesh("Versioned");
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const std::vector<Vector3> moved{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const std::vector<Vector3> normals(3, Vector3(0, 0, -1));
    const std::vector<Vector2> uv{{0, 0}, {1, 0}, {0, 1}};
    const std::vector<std::uint32_t> triangle{0, 1, 2}, beyond{0, 1, 7};
    struct Case {
        const char* name;
        bool grows;
        std::function<void(Mesh&)> write;
    };
    // All cases share one mesh and keep it at three vertices, so the normals, the coordinates and
    // the triangle fit it. The index 7 in the refused list does not, and a refused write must
    // leave the version alone.
    const Case cases[] = {
        {"vertices", true, [&](Mesh& m) { m.SetVertices(moved); }},
        {"normals", true, [&](Mesh& m) { m.SetNormals(normals); }},
        {"uv", true, [&](Mesh& m) { m.SetUv(uv); }},
        {"indices", true, [&](Mesh& m) { m.SetIndices(triangle); }},
        {"refused indices", false, [&](Mesh& m) { m.SetIndices(beyond); }},
        {"reads", false, [](Mesh& m) { (void)m.Vertices(), (void)m.LocalBounds(), (void)m.TriangleCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = mesh.ChangeVersion();
        c.write(mesh);
        if (c.grows)
            EXPECT_GT(mesh.ChangeVersion(), before);
        else
            EXPECT_EQ(mesh.ChangeVersion(), before);
    }
}
