#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <random>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// A bumpy height field of (n + 1)² vertices over [-2, 2]², two triangles per cell.
void MakeTerrain(MeshCollider& mesh, int n) {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float fx = -2.0f + 4.0f * x / n, fz = -2.0f + 4.0f * z / n;
            vertices.push_back({fx, 0.3f * std::sin(3 * fx) * std::cos(2 * fz), fz});
        }
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            std::uint32_t i = z * (n + 1) + x;
            indices.insert(indices.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
        }
    mesh.SetMesh(std::move(vertices), std::move(indices));
}

/// A closed unit cube (12 triangles) around the object's origin.
void MakeCube(MeshCollider& mesh) {
    std::vector<Vector3> v;
    for (int i = 0; i < 8; ++i)
        v.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    mesh.SetMesh(v, {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                     2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3});
}

} // namespace

TEST(MeshCollider, ClosestPointThroughTheTreeMatchesEveryTriangleWalk) {
    // The registered collider searches the triangle tree; the same mesh on an inactive object walks
    // every triangle. Both must agree everywhere, near the surface and far from it.
    TestWorld t;
    MeshCollider* meshes[2];
    for (int i = 0; i < 2; ++i) {
        GameObject& object = t.Create(i == 0 ? "Registered" : "Walked", {1, 0, -1});
        object.GetTransform().SetLocalEulerAngles({10, 30, 0});
        object.GetTransform().SetLocalScale({2, 1, 1.5f});
        meshes[i] = &object.AddComponent<MeshCollider>();
        MakeTerrain(*meshes[i], 24);
        object.SetActive(i == 0);
    }
    ASSERT_NE(meshes[0]->RegisteredWorld(), nullptr);
    ASSERT_EQ(meshes[1]->RegisteredWorld(), nullptr);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> near(-5, 5), far(-60, 60);
    for (int i = 0; i < 300; ++i) {
        Vector3 query = i % 4 == 0 ? Vector3(far(random), far(random), far(random))
                                   : Vector3(near(random), near(random) * 0.3f, near(random));
        float tree = glm::length(meshes[0]->ClosestPoint(query) - query);
        float walked = glm::length(meshes[1]->ClosestPoint(query) - query);
        ASSERT_NEAR(tree, walked, 1e-4f) << i;
    }
}

TEST(MeshCollider, HasNoInside) {
    TestWorld t;
    GameObject& object = t.Create("Cube", {3, 0, 0});
    object.GetTransform().SetLocalScale({2, 2, 2});
    auto& mesh = object.AddComponent<MeshCollider>();
    MakeCube(mesh);
    // The centre of the closed cube is not its own closest point: a face is, one metre away.
    Vector3 closest = mesh.ClosestPoint({3, 0, 0});
    EXPECT_NEAR(glm::length(closest - Vector3(3, 0, 0)), 1.0f, 1e-5f);
    Vector3 outside = mesh.ClosestPoint({3, 5, 0});
    EXPECT_NEAR(outside.y, 1.0f, 1e-5f);
}

TEST(MeshCollider, SkipsBrokenTrianglesAndFollowsEdits) {
    TestWorld t;
    auto& mesh = t.Create("Mesh").AddComponent<MeshCollider>();
    mesh.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 9, 0});
    EXPECT_EQ(mesh.TriangleCount(), 1u);
    EXPECT_NEAR(mesh.ClosestPoint({0.2f, 0.2f, 3}).z, 0.0f, 1e-6f);
    // Edited in place and announced: the registered structure is rebuilt.
    for (Vector3& v : mesh.vertices)
        v.z = 2;
    mesh.ShapeChanged();
    t.world().System<PhysicsSystem>().SyncTransforms();
    EXPECT_NEAR(mesh.ClosestPoint({0.2f, 0.2f, 3}).z, 2.0f, 1e-6f);
    EXPECT_NEAR(mesh.WorldBounds().center.z, 2.0f, 1e-6f);
    mesh.SetMesh({}, {});
    EXPECT_EQ(mesh.ClosestPoint({4, 4, 4}), Vector3(0)); // no triangles: its object's position
}
