/*
 * Checks the geometry that colliders report in world space: closest points, bounds, and the
 * rigidbody they belong to. Builder functions pose one collider in a fresh TestWorld, and two
 * table-driven tests run those same shapes through ClosestPoint and WorldBounds against values
 * worked out by hand. The remaining tests change an object after its collider was added and expect
 * the answers to follow at once, since no test here steps the world. A change to a builder's pose
 * therefore shifts the expected numbers in both tables.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

using namespace bl;
using bl::testing::TestWorld;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// Builds one collider on a posed object.
using Builder = std::function<Collider&(TestWorld&)>;

Collider& TurnedBox(TestWorld& t) {
    // Turned a quarter about y and stretched along its own z: the world box spans x ±3, y ±1, z ±1.
    GameObject& object = t.Create("Box", {0, 0, 0});
    object.GetTransform().SetLocalEulerAngles({0, 90, 0});
    object.GetTransform().SetLocalScale({1, 1, 3});
    // Half the size is 1 on each local axis; scale makes that 1, 1, 3, and the quarter turn lays
    // the long z axis along x. The chain ends in a vector, so the collider is fetched again below.
    object.AddComponent<BoxCollider>().size = Vector3(2);
    return *object.GetComponent<Collider>();
}

// A unit box turned 45 degrees about y points its vertical edges along x and z. They lie 0.5 × √2
// = √0.5 ≈ 0.707 from the centre, which is the s in both tables.
Collider& DiamondBox(TestWorld& t) {
    GameObject& object = t.Create("Box", {0, 0, 0});
    object.GetTransform().SetLocalEulerAngles({0, 45, 0});
    return object.AddComponent<BoxCollider>();
}

Collider& ScaledSphere(TestWorld& t) {
    // Radius 0.5 × the largest scale 3; centre (0, 1, 0) local lands at (0, 1 + 2, 0).
    GameObject& object = t.Create("Sphere", {0, 1, 0});
    object.GetTransform().SetLocalScale({1, 2, 3});
    auto& sphere = object.AddComponent<SphereCollider>();
    sphere.center = {0, 1, 0};
    return sphere;
}

Collider& StandingCapsule(TestWorld& t) {
    // Along local x, turned a quarter about z: its core runs from (0, -1, 0) to (0, 1, 0).
    GameObject& object = t.Create("Capsule", {0, 0, 0});
    object.GetTransform().SetLocalEulerAngles({0, 0, 90});
    auto& capsule = object.AddComponent<CapsuleCollider>();
    // Direction 0 picks local x. With height 3 and the radius left at 0.5, the core reaches 1.5 -
    // 0.5 = 1 each way from the centre.
    capsule.direction = 0;
    capsule.height = 3;
    return capsule;
}

Collider& ChildOfScaledParent(TestWorld& t) {
    // Scale comes from the parent: the child's unit box becomes 4 wide around x = 10.
    GameObject& parent = t.Create("Parent", {10, 0, 0});
    parent.GetTransform().SetLocalScale({4, 1, 1});
    // The child has no offset of its own, so it sits at the parent's x = 10 and its box spans x
    // from 8 to 12.
    GameObject& child = t.CreateChild(parent, "Child");
    return child.AddComponent<BoxCollider>();
}

} // namespace

TEST(Collider, ClosestPointOutsideAndInside) {
    const float s = std::sqrt(0.5f);
    const Vector3 capTop(0, 1, 0);
    // The query (2, 5, 0) minus the cap centre (0, 1, 0) gives (2, 4, 0). The expected surface
    // point lies one radius, 0.5, along that direction, at about (0.224, 1.447, 0).
    const Vector3 towards = glm::normalize(Vector3(2, 4, 0));
    struct Case {
        const char* name;
        Builder build;
        Vector3 query, expected;
    };
    // Outside queries land on the surface, while inside queries come back unchanged. For example,
    // (0.2, 1.2, 0) is about 0.283 from the capsule's cap centre, less than the radius 0.5, so it
    // is its own answer.
    const Case cases[] = {
        {"turned box, face", TurnedBox, {5, 0, 0}, {3, 0, 0}},
        {"turned box, edge", TurnedBox, {0, 5, 5}, {0, 1, 1}},
        {"turned box, inside", TurnedBox, {2, 0.5f, -0.3f}, {2, 0.5f, -0.3f}},
        {"diamond box, corner", DiamondBox, {2, 0, 0}, {s, 0, 0}},
        {"diamond box, inside", DiamondBox, {0.1f, 0.2f, 0.1f}, {0.1f, 0.2f, 0.1f}},
        {"scaled sphere", ScaledSphere, {0, 3, 5}, {0, 3, 1.5f}},
        {"scaled sphere, inside", ScaledSphere, {0, 4, 0}, {0, 4, 0}},
        {"capsule side", StandingCapsule, {3, 0, 0}, {0.5f, 0, 0}},
        {"capsule cap", StandingCapsule, {2, 5, 0}, capTop + towards * 0.5f},
        {"capsule inside", StandingCapsule, {0.2f, 1.2f, 0}, {0.2f, 1.2f, 0}},
        {"scale from the parent", ChildOfScaledParent, {0, 0, 0}, {8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The collider reference below belongs to an object of this world, so the world has to
        // outlive both checks.
        TestWorld t;
        Collider& collider = c.build(t);
        ExpectNear(collider.ClosestPoint(c.query), c.expected);
        // The static query must agree with the collider's own method.
        ExpectNear(Physics::ClosestPoint(c.query, collider), c.expected);
    }
}

TEST(Collider, WorldBoundsFollowPoseAndScale) {
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* name;
        Builder build;
        Vector3 center, extents;
    };
    const Case cases[] = {
        {"turned box", TurnedBox, {0, 0, 0}, {3, 1, 1}},
        {"diamond box", DiamondBox, {0, 0, 0}, {s, 0.5f, s}},
        {"scaled sphere", ScaledSphere, {0, 3, 0}, {1.5f, 1.5f, 1.5f}},
        {"capsule", StandingCapsule, {0, 0, 0}, {0.5f, 1.5f, 0.5f}},
        {"scale from the parent", ChildOfScaledParent, {10, 0, 0}, {2, 0.5f, 0.5f}},
        {"quad laid flat",
         [](TestWorld& t) -> Collider& {
             GameObject& object = t.Create("Quad", {0, 2, 0});
             object.GetTransform().SetLocalEulerAngles({90, 0, 0});
             auto& mesh = object.AddComponent<MeshCollider>();
             // The quad lies in the local x–y plane; a quarter turn about x lays it in x–z. The
             // bounds then have no thickness, so the y extent is 0 and the box stays at y = 2.
             mesh.SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
             return mesh;
         },
         {0, 2, 0},
         {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t;
        Bounds bounds = c.build(t).WorldBounds();
        ExpectNear(bounds.center, c.center);
        ExpectNear(bounds.extents, c.extents);
    }
}

TEST(Collider, BoundsAndClosestPointTrackTheObjectWithoutAStep) {
    TestWorld t;
    auto& box = t.Create("Box").AddComponent<BoxCollider>();
    box.GetTransform().SetPosition({0, 5, 0});
    // A plain field write, unlike the setter call above, yet both must show in the next two
    // results. The box spans y from 4.5 to 5.5, so the nearest point to (1, 0, 0) is on its bottom
    // face.
    box.center = {1, 0, 0};
    ExpectNear(box.WorldBounds().center, {1, 5, 0});
    ExpectNear(box.ClosestPoint({1, 0, 0}), {1, 4.5f, 0});
}

// Bodies are added and switched off after the collider exists, so an answer remembered from an
// earlier call would fail here. The leaf never has a body itself.
TEST(Collider, AttachedRigidbodyIsTheNearestEnabledBodyAbove) {
    TestWorld t;
    GameObject& root = t.Create("Root");
    GameObject& middle = t.CreateChild(root, "Middle");
    GameObject& leaf = t.CreateChild(middle, "Leaf");
    auto& collider = leaf.AddComponent<SphereCollider>();
    EXPECT_EQ(collider.AttachedRigidbody(), nullptr);
    auto& outer = root.AddComponent<Rigidbody>();
    EXPECT_EQ(collider.AttachedRigidbody(), &outer);
    auto& inner = middle.AddComponent<Rigidbody>();
    EXPECT_EQ(collider.AttachedRigidbody(), &inner);
    // A disabled body is passed over, and the search goes on to the next one above.
    inner.SetEnabled(false);
    EXPECT_EQ(collider.AttachedRigidbody(), &outer);
    collider.SetEnabled(false); // not registered: found by walking up
    EXPECT_EQ(collider.AttachedRigidbody(), &outer);
    outer.SetEnabled(false);
    EXPECT_EQ(collider.AttachedRigidbody(), nullptr);
}
