#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <functional>

using namespace bl;

TEST(Mesh, BoundsFollowTheVertices) {
    Mesh mesh("Triangle");
    EXPECT_EQ(mesh.LocalBounds().extents, Vector3(0.0f));
    mesh.SetVertices({{-1, 0, 2}, {3, 4, 2}, {1, -2, 6}});
    EXPECT_EQ(mesh.LocalBounds().Min(), Vector3(-1, -2, 2));
    EXPECT_EQ(mesh.LocalBounds().Max(), Vector3(3, 4, 6));
    mesh.SetVertices({});
    EXPECT_EQ(mesh.LocalBounds().extents, Vector3(0.0f));
}

TEST(Mesh, RejectsIndicesThatDoNotMakeTriangles) {
    Mesh mesh("Triangle");
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_TRUE(mesh.SetIndices({0, 1, 2}));
    EXPECT_FALSE(mesh.SetIndices({0, 1}));
    EXPECT_FALSE(mesh.SetIndices({0, 1, 3}));
    EXPECT_EQ(mesh.Indices(), (std::vector<std::uint32_t>{0, 1, 2})) << "a rejected list changes nothing";
    EXPECT_EQ(mesh.TriangleCount(), 1u);
}

TEST(Mesh, ChangeVersionGrowsOnEveryWriteAndOnlyThen) {
    Mesh mesh("Versioned");
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    struct Case {
        const char* name;
        std::function<bool(Mesh&)> write; // false when the write is refused
    };
    const Case cases[] = {
        {"vertices", [](Mesh& m) { m.SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}); return true; }},
        {"normals", [](Mesh& m) { m.SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}); return true; }},
        {"uv", [](Mesh& m) { m.SetUv({{0, 0}, {1, 0}, {0, 1}}); return true; }},
        {"indices", [](Mesh& m) { return m.SetIndices({0, 1, 2}); }},
        {"refused indices", [](Mesh& m) { return m.SetIndices({0, 1, 7}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = mesh.ChangeVersion();
        const bool accepted = c.write(mesh);
        (void)mesh.Vertices(), (void)mesh.LocalBounds(), (void)mesh.TriangleCount(); // reads change nothing
        if (accepted)
            EXPECT_GT(mesh.ChangeVersion(), before);
        else
            EXPECT_EQ(mesh.ChangeVersion(), before);
    }
}
