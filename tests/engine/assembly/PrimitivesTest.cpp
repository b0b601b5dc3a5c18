/*
 * Checks that a primitive created in a world arrives ready to draw and to collide. A table gives
 * each shape its expected name, bounds and collider kind, and one loop creates the object and
 * compares it with that row. Mesh and material are compared with those held by the world's
 * RenderAssets, so the test also shows that they are shared rather than built per object.
 */
#include "engine/assembly/Primitives.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(Primitives, EachShapeComesWithMeshRendererAndMatchingCollider) {
    struct Case {
        PrimitiveType type;
        const char* name;
        // The zero marks the flat axis, z for the quad and y for the plane; these two rows are
        // also the ones that expect a mesh collider.
        Vector3 meshExtents;
        ColliderShape collider;
    };
    const Case cases[] = {
        {PrimitiveType::Quad, "Quad", {0.5f, 0.5f, 0}, ColliderShape::Mesh},
        {PrimitiveType::Cube, "Cube", {0.5f, 0.5f, 0.5f}, ColliderShape::Box},
        {PrimitiveType::Sphere, "Sphere", {0.5f, 0.5f, 0.5f}, ColliderShape::Sphere},
        {PrimitiveType::Capsule, "Capsule", {0.5f, 1, 0.5f}, ColliderShape::Capsule},
        {PrimitiveType::Plane, "Plane", {5, 0, 5}, ColliderShape::Mesh},
    };
    TestWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& object = Primitives::Create(w.world(), c.type);
        EXPECT_EQ(object.Name(), c.name);
        EXPECT_TRUE(object.ActiveInHierarchy());
        EXPECT_EQ(object.GetTransform().Parent(), nullptr);

        MeshFilter* filter = object.GetComponent<MeshFilter>();
        // Fatal, because the next line dereferences the mesh; a failure here ends the whole test,
        // so the shapes after it go unchecked.
        ASSERT_TRUE(filter && filter->mesh);
        const Mesh& mesh = *filter->mesh;
        EXPECT_EQ(&mesh, &w.world().System<RenderAssets>().PrimitiveMesh(c.type)) << "the mesh is shared";
        EXPECT_NEAR(glm::length(mesh.LocalBounds().center), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(mesh.LocalBounds().extents - c.meshExtents), 0.0f, 1e-4f);
        EXPECT_GT(mesh.TriangleCount(), 0u);
        EXPECT_EQ(mesh.Normals().size(), mesh.Vertices().size());

        MeshRenderer* renderer = object.GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(renderer->SharedMaterial(), nullptr);
        EXPECT_EQ(renderer->SharedMaterial(), w.world().System<RenderAssets>().DefaultMaterial());

        // Looking up the base class finds whichever collider was added; Shape() then tells the
        // kinds apart.
        Collider* collider = object.GetComponent<Collider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(collider->Shape(), c.collider);
        EXPECT_NEAR(glm::length(collider->LocalBounds().extents - c.meshExtents), 0.0f, 1e-4f)
            << "the collider fits the mesh";
    }
    EXPECT_EQ(Primitives::Create(w.world(), PrimitiveType::Quad, "Overlay").Name(), "Overlay");
}
