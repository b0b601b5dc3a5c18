#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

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
