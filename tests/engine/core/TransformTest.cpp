/*
 * Checks a transform's local and world poses, its place in the hierarchy, and the signals it gives
 * when a pose changes. Small helpers compare vectors and rotations with a tolerance, and a table
 * of parent poses drives both reparenting tests. The later tests deal with cached world values: a
 * write marks a transform and those below it dirty, a read brings them up to date, and listeners
 * and version numbers report the change. Those tests share a small hierarchy and an independent
 * matrix calculation that serves as the reference.
 */
#include "engine/core/Transform.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace bl {
namespace {

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    // Compares the distance between the points, not each axis. A NaN component makes the
    // comparison false, so it is reported as a failure.
    if (glm::length(a - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. With unit quaternions the limit of 0.99999 lets through a difference of about half
    // a degree.
    if (std::abs(glm::dot(a, b)) > 1.0f - 1e-5f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << math::Angle(a, b) << " degrees";
}

struct Pose {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};
// Writes local values, so the pose is relative to whatever parent the transform has at the time of
// the call. For a root it is also the world pose.
void Apply(Transform& t, const Pose& pose) {
    t.SetLocalPosition(pose.position);
    t.SetLocalEulerAngles(pose.euler);
    t.SetLocalScale(pose.scale);
}

// Parents for the two reparenting tests: one that changes nothing, one moved and turned, one
// turned on three axes with an even scale, and one stretched unevenly by 2, 0.5 and 4. Angles are
// in degrees.
const Pose parentPoses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-4, 0, 2}, {30, 45, 10}, {2, 2, 2}},
    {{0, 1, 0}, {0, 0, 0}, {2, 0.5f, 4}},
};

TEST(Transform, ReparentingKeepsTheWorldPoseWhenAsked) {
    for (const Pose& parentPose : parentPoses) {
        SCOPED_TRACE(::testing::Message()
                     << "parent at " << parentPose.position.x << " turned " << parentPose.euler.y
                     << " scaled " << parentPose.scale.x << ", " << parentPose.scale.y);
        testing::TestWorld t;
        Transform& parent = t.Create("Parent").GetTransform();
        Transform& child = t.Create("Child").GetTransform();
        Apply(parent, parentPose);
        // The child is still a root here, so these local values are its world pose as well.
        Apply(child, {{5, -1, 2}, {0, 20, 0}, {1, 1, 1}});
        // Copies taken before the move; both reparenting steps below are measured against them.
        const Vector3 position = child.Position();
        const Quaternion rotation = child.Rotation();

        ASSERT_TRUE(child.SetParent(&parent, true));
        EXPECT_EQ(child.Parent(), &parent);
        EXPECT_TRUE(Near(child.Position(), position));
        EXPECT_TRUE(SameRotation(child.Rotation(), rotation));
        // The child's local scale has to make up for the parent's: under a parent scaled by 2 on
        // each axis it becomes 0.5, which leaves a world scale of 1.
        EXPECT_TRUE(Near(child.LossyScale(), Vector3(1)));

        // Back to the root: still the same place.
        ASSERT_TRUE(child.SetParent(nullptr, true));
        // Without a parent, local and world values coincide, so the local ones can be compared
        // with the saved world pose. This also shows that undoing the parent's scale leaves
        // nothing behind.
        EXPECT_TRUE(Near(child.LocalPosition(), position));
        EXPECT_TRUE(SameRotation(child.LocalRotation(), rotation));
        EXPECT_TRUE(Near(child.LocalScale(), Vector3(1)));
    }
}

TEST(Transform, ReparentingWithoutKeepingTheWorldPoseKeepsTheLocalValues) {
    for (const Pose& parentPose : parentPoses) {
        testing::TestWorld t;
        Transform& parent = t.Create("Parent").GetTransform();
        Transform& child = t.Create("Child").GetTransform();
        Apply(parent, parentPose);
        const Vector3 local(1, 2, 3);
        child.SetLocalPosition(local);
        child.SetLocalEulerAngles({0, 90, 0});

        ASSERT_TRUE(child.SetParent(&parent, false));
        // Compared exactly, without a tolerance: when the world pose is not kept, the local
        // position must come through untouched by any conversion.
        EXPECT_EQ(child.LocalPosition(), local);
        EXPECT_TRUE(Near(child.Position(), parent.TransformPoint(local)));
        // The parent's rotation stands on the left because the child's turn is applied first,
        // inside the parent's space.
        EXPECT_TRUE(SameRotation(child.Rotation(), parent.Rotation() * math::Euler(0, 90, 0)));
        EXPECT_TRUE(Near(child.LossyScale(), parentPose.scale));
    }
}

TEST(Transform, RefusesItselfOrADescendantAsParent) {
    testing::TestWorld t;
    GameObject& root = t.Create("Root");
    GameObject& child = t.CreateChild(root, "Child");
    GameObject& grandchild = t.CreateChild(child, "Grandchild");
    // The object itself, its child and its grandchild are each tried as the parent. Any of them
    // would close a loop in the hierarchy, so each call returns false and logs one error, three in
    // total.
    for (GameObject* below : {&root, &child, &grandchild}) {
        EXPECT_FALSE(root.GetTransform().SetParent(&below->GetTransform()));
    }
    EXPECT_EQ(root.GetTransform().Parent(), nullptr);
    // A refused call must leave the existing links as they were, including those of the transform
    // that was passed in.
    EXPECT_EQ(grandchild.GetTransform().Parent(), &child.GetTransform());
    EXPECT_EQ(t.log().Count(LogLevel::Error, "its own descendant"), 3);
    // The hierarchy is intact: the root is still found as a root.
    EXPECT_EQ(t.world().Find("Root/Child/Grandchild"), &grandchild);
}

TEST(Transform, IsChildOfIncludesItselfAndEveryAncestor) {
    testing::TestWorld t;
    Transform& root = t.Create("Root").GetTransform();
    Transform& a = t.CreateChild(root.GetGameObject(), "A").GetTransform();
    Transform& a1 = t.CreateChild(a.GetGameObject(), "A1").GetTransform();
    Transform& b = t.CreateChild(root.GetGameObject(), "B").GetTransform();
    struct Case {
        Transform *node, *ancestor;
        bool expected;
    };
    // The relation runs upward along the parent chain and in one direction. A1 is under A but A is
    // not under A1, and a shared root does not put A1 under B.
    const Case cases[] = {{&a1, &a1, true}, {&a1, &a, true},  {&a1, &root, true},
                          {&a, &a1, false}, {&a1, &b, false}, {&root, &a, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.node->IsChildOf(*c.ancestor), c.expected)
            << c.node->Name() << " under " << c.ancestor->Name();
    EXPECT_EQ(&a1.Root(), &root);
}

TEST(Transform, LocalAndWorldConversions) {
    testing::TestWorld t;
    Transform& parent = t.Create("Parent").GetTransform();
    Apply(parent, {{10, 0, 0}, {0, 90, 0}, {2, 2, 2}});
    Transform& child = t.CreateChild(parent.GetGameObject(), "Child").GetTransform();
    // The child's own scale of 3 on Y multiplies with the parent's 2, so its world scale there is
    // 6 while X and Z stay at 2.
    Apply(child, {{0, 0, 1}, {0, 0, 0}, {1, 3, 1}});

    // The child sits 2 m (1 m scaled by 2) along the parent's forward, which is world right.
    EXPECT_TRUE(Near(child.Position(), {12, 0, 0}));
    EXPECT_TRUE(Near(child.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(child.Right(), {0, 0, -1}));
    EXPECT_TRUE(Near(child.Up(), {0, 1, 0}));
    EXPECT_TRUE(Near(child.LossyScale(), {2, 6, 2}));

    // One local value is read in three ways. A point takes rotation, scale and position, a
    // direction takes rotation alone, and a vector takes rotation and scale. For (0, 1, 0) that
    // gives the point (12, 6, 0), the direction (0, 1, 0) and the vector (0, 6, 0).
    struct Case {
        Vector3 local, point, direction, vector;
    };
    const Case cases[] = {
        {{0, 0, 0}, {12, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0, 0, 1}, {14, 0, 0}, {1, 0, 0}, {2, 0, 0}},
        {{1, 0, 0}, {12, 0, -2}, {0, 0, -1}, {0, 0, -2}},
        {{0, 1, 0}, {12, 6, 0}, {0, 1, 0}, {0, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.local.x << ", " << c.local.y << ", " << c.local.z);
        EXPECT_TRUE(Near(child.TransformPoint(c.local), c.point));
        // Each inverse is fed the expected result of its forward call and must return the local
        // value. This needs a scale without zeros, since the inverse divides by it.
        EXPECT_TRUE(Near(child.InverseTransformPoint(c.point), c.local));
        EXPECT_TRUE(Near(child.TransformDirection(c.local), c.direction));
        EXPECT_TRUE(Near(child.InverseTransformDirection(c.direction), c.local));
        EXPECT_TRUE(Near(child.TransformVector(c.local), c.vector));
        EXPECT_TRUE(Near(child.InverseTransformVector(c.vector), c.local));
    }

    // From here on world values are written to a child that has a turned and scaled parent, so
    // each setter has to convert them into local ones.
    child.SetPosition({0, 5, 0});
    EXPECT_TRUE(Near(child.Position(), {0, 5, 0}));
    child.SetRotation(math::Euler(0, 0, 0));
    // The parent is turned 90 degrees about Y, so the child needs -90 locally to face straight
    // ahead in the world. Read back as Euler angles, the same turn appears as 270.
    EXPECT_TRUE(SameRotation(child.LocalRotation(), math::Euler(0, -90, 0)));
    EXPECT_TRUE(Near(child.LocalEulerAngles(), {0, 270, 0}, 1e-3f));
    child.SetForward({0, 0, -1});
    EXPECT_TRUE(Near(child.Forward(), {0, 0, -1}));
}

TEST(Transform, FindFollowsAPathBelowItself) {
    testing::TestWorld t;
    GameObject& root = t.Create("Root");
    GameObject& door = t.CreateChild(root, "Door");
    GameObject& handle = t.CreateChild(door, "Handle");
    GameObject& hidden = t.CreateChild(door, "Hidden");
    // An inactive object is still found by a path below a transform, unlike in the world's own
    // Find.
    hidden.SetActive(false);
    GameObject& gone = t.CreateChild(door, "Gone");
    struct Case {
        const char* path;
        GameObject* expected;
    };
    // The path has to name each step from the first level below the start. "Handle" alone finds
    // nothing because it sits two levels down, under Door.
    const Case cases[] = {{"Door", &door},           {"Door/Handle", &handle}, {"Door/Hidden", &hidden},
                          {"Door/Missing", nullptr}, {"Handle", nullptr},      {"", &root}};
    // No frame is stepped after this, so the object is still waiting to be removed, yet the search
    // must already pass over it.
    t.world().Destroy(&gone);
    for (const Case& c : cases) {
        Transform* found = root.GetTransform().Find(c.path);
        EXPECT_EQ(found ? &found->GetGameObject() : nullptr, c.expected) << c.path;
    }
    EXPECT_EQ(root.GetTransform().Find("Door/Gone"), nullptr);
}

TEST(Transform, ReparentingUpdatesActivityAndRoots) {
    testing::TestWorld t;
    GameObject& off = t.Create("Off");
    off.SetActive(false);
    GameObject& item = t.Create("Item");
    item.GetTransform().SetParent(&off.GetTransform());
    // The item's own active flag was not touched; it is inactive because its new parent is. Taking
    // it back to the root makes it active again without a SetActive call.
    EXPECT_FALSE(item.ActiveInHierarchy());
    // A world path starts at a root, and the item is now neither a root nor active.
    EXPECT_EQ(t.world().Find("Item"), nullptr);
    item.GetTransform().SetParent(nullptr);
    EXPECT_TRUE(item.ActiveInHierarchy());
    EXPECT_EQ(t.world().Find("Item"), &item);
    // The list of roots includes inactive objects, so Off appears in it, and the item is back
    // among them after its time as a child.
    std::vector<GameObject*> roots;
    t.world().Scenes().ActiveScene().GetRootObjects(roots);
    EXPECT_EQ(roots, (std::vector<GameObject*>{&off, &item}));
}

TEST(Transform, EveryPoseChangeAdvancesThePoseVersion) {
    testing::TestWorld t;
    GameObject& parent = t.Create("Parent");
    GameObject& child = t.Create("Child");
    Transform& c = child.GetTransform();
    // Labelled writes to one child, run in this order. The child is a root until the last entry,
    // and each write gives it a value that differs from its current one.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"local position",
         [&] {
             c.SetLocalPosition({1, 0, 0});
         }},
        {"local rotation", [&] { c.SetLocalRotation(math::Euler(0, 30, 0)); }},
        {"local scale",
         [&] {
             c.SetLocalScale({2, 2, 2});
         }},
        {"local Euler angles",
         [&] {
             c.SetLocalEulerAngles({10, 0, 0});
         }},
        {"world position",
         [&] {
             c.SetPosition({0, 1, 0});
         }},
        {"world rotation", [&] { c.SetRotation(math::Euler(0, 90, 0)); }},
        {"parent", [&] { c.SetParent(&parent.GetTransform(), false); }},
    };
    for (const auto& [what, change] : changes) {
        // The counter is static, shared by the transforms rather than kept by each. It is read
        // again just before each change so that every kind of write has to advance it by itself.
        const std::uint64_t before = Transform::PoseVersion();
        change();
        EXPECT_GT(Transform::PoseVersion(), before) << what;
    }
    const std::uint64_t still = Transform::PoseVersion();
    (void)c.Position();
    (void)c.Rotation();
    EXPECT_EQ(Transform::PoseVersion(), still) << "reading changes nothing";
}

} // namespace
} // namespace bl

namespace bl {
namespace {

/// A three-level chain Root → Middle → Leaf, with a sibling of Middle.
struct Chain {
    // The world must be the first member: members are initialised in the order they are declared,
    // and the references below point to transforms created in it.
    testing::TestWorld t;
    Transform& root = t.Create("Root").GetTransform();
    Transform& middle = t.CreateChild(root.GetGameObject(), "Middle").GetTransform();
    Transform& leaf = t.CreateChild(middle.GetGameObject(), "Leaf").GetTransform();
    Transform& sibling = t.CreateChild(root.GetGameObject(), "Sibling").GetTransform();
};

/// Counts the notifications of each transform it listens to.
struct CountingListener : Transform::ChangeListener {
    // The tag given at registration is the index into this vector, so it must lie between 0 and 3.
    // A listener shared by several transforms can tell them apart this way.
    std::vector<int> told = std::vector<int>(4, 0);
    void WorldPoseChanged(Transform&, int tag) override { ++told[tag]; }
};

// Works out the world matrix from local values alone, climbing to the root by recursion, so it
// does not depend on any cached world value. Scale is applied first, then rotation, then
// translation, and the parent's matrix goes on the left.
Matrix4 ComposedMatrix(const Transform& t) {
    const Matrix4 local = glm::translate(Matrix4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
                          glm::scale(Matrix4(1.0f), t.LocalScale());
    return t.Parent() ? ComposedMatrix(*t.Parent()) * local : local;
}

TEST(Transform, ChangeVersionGrowsForEveryWriteThatCanMoveTheTransform) {
    Chain c;
    // The order of the entries matters. "re-parented" switches the leaf between two parents and
    // runs three times, so it goes from Middle to Sibling, back, and to Sibling again. The last
    // entry then moves Sibling, which by now is the leaf's parent. Earlier entries write to Middle
    // while the leaf is still below it.
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"own local position", [&] { c.leaf.SetLocalPosition({1, 2, 3}); }},
        {"own world rotation", [&] { c.leaf.SetRotation(math::Euler(0, 45, 0)); }},
        {"parent's scale", [&] { c.middle.SetLocalScale({2, 1, 1}); }},
        {"root's position", [&] { c.root.SetPosition({0, 5, 0}); }},
        {"root's Euler angles", [&] { c.root.SetLocalEulerAngles({0, 30, 0}); }},
        {"re-parented", [&] { c.leaf.SetParent(c.leaf.Parent() == &c.sibling ? &c.middle : &c.sibling); }},
        {"parent re-parented",
         [&] { c.sibling.SetParent(c.sibling.Parent() == &c.root ? &c.middle : &c.root, false); }},
    };
    for (const auto& [what, write] : writes) {
        const std::uint64_t before = c.leaf.ChangeVersion();
        write();
        const std::uint64_t once = c.leaf.ChangeVersion();
        EXPECT_GT(once, before) << what;
        // Written again with no read in between the leaf stays dirty: the version must still move
        // past the value last handed out.
        write();
        write();
        EXPECT_GT(c.leaf.ChangeVersion(), once) << what << " (repeated)";
    }
}

TEST(Transform, ChangeVersionIgnoresReadsAndUnrelatedWrites) {
    Chain c;
    // Both versions are taken before the reads, so the checks at the end cover the reads, the
    // write to the sibling and the write to the leaf together.
    const std::uint64_t leafVersion = c.leaf.ChangeVersion();
    const std::uint64_t middleVersion = c.middle.ChangeVersion();
    (void)c.leaf.Position();
    (void)c.leaf.LocalToWorldMatrix();
    (void)c.middle.WorldToLocalMatrix();
    c.sibling.SetLocalPosition({4, 0, 0});
    c.leaf.SetLocalPosition({0, 1, 0}); // below the middle: the middle does not move
    EXPECT_EQ(c.middle.ChangeVersion(), middleVersion);
    EXPECT_GT(c.leaf.ChangeVersion(), leafVersion);
}

TEST(Transform, CachedWorldValuesFollowEveryWriteOnTheChain) {
    Chain c;
    // Interleave writes and reads at different depths so that some reads find a dirty ancestor
    // and some writes find an already dirty subtree.
    c.root.SetPosition({1, 0, 0});
    (void)c.middle.Position();
    c.middle.SetLocalRotation(math::Euler(0, 90, 0));
    c.root.SetLocalScale({2, 2, 2});
    (void)c.root.Rotation();
    c.root.SetLocalRotation(math::Euler(10, 0, 0));
    c.leaf.SetLocalPosition({0, 0, 1});
    c.middle.SetLocalPosition({0, 1, 0});
    const Transform* all[] = {&c.root, &c.middle, &c.leaf, &c.sibling};
    for (const Transform* t : all) {
        // Built from the local values as they stand after all the writes, so a cached matrix that
        // missed one of them will differ.
        const Matrix4 expected = ComposedMatrix(*t);
        for (int column = 0; column < 4; ++column)
            EXPECT_LT(glm::length(t->LocalToWorldMatrix()[column] - expected[column]), 1e-5f) << t->ObjectName();
        EXPECT_LT(glm::length(t->Position() - Vector3(expected[3])), 1e-5f) << t->ObjectName();
        // A transform's own position is the origin of its local space, so this checks that the
        // inverse conversion is up to date as well.
        EXPECT_LT(glm::length(t->InverseTransformPoint(t->Position())), 1e-4f) << t->ObjectName();
    }
    // Only the root is scaled, evenly by 2, so the turns further down do not change the leaf's
    // world scale.
    EXPECT_LT(glm::length(c.leaf.LossyScale() - Vector3(2, 2, 2)), 1e-5f);
}

TEST(Transform, ListenerHearsEachChangeFromCleanToDirtyOnce) {
    Chain c;
    CountingListener listener;
    c.root.SetChangeListener(&listener, 0);
    c.middle.SetChangeListener(&listener, 1);
    c.leaf.SetChangeListener(&listener, 2);
    c.sibling.SetChangeListener(&listener, 3);
    (void)c.leaf.Position();
    (void)c.sibling.Position();
    c.middle.SetLocalPosition({1, 0, 0});
    c.middle.SetLocalPosition({2, 0, 0}); // already dirty: nobody is told again
    // Root and Sibling are not below Middle, so their counts stay at zero; Middle and Leaf were
    // told once, by the first of the two writes.
    EXPECT_EQ(listener.told, (std::vector<int>{0, 1, 1, 0}));
    (void)c.leaf.ChangeVersion(); // a read cleans the leaf and its ancestors
    // The root's write reaches the whole hierarchy. Sibling is still clean from its earlier read,
    // so all four counts go up by one.
    c.root.SetLocalPosition({0, 1, 0});
    EXPECT_EQ(listener.told, (std::vector<int>{1, 2, 2, 1}));
    c.leaf.SetChangeListener(nullptr);
    (void)c.leaf.Position();
    // Reading the leaf cleaned Middle too, so this write counts as a new change for it and its
    // count goes from 2 to 3. The leaf also turns dirty but no longer has a listener, so its count
    // stays at 2.
    c.middle.SetLocalScale({3, 3, 3});
    EXPECT_EQ(listener.told, (std::vector<int>{1, 3, 2, 1}));
}

} // namespace
} // namespace bl
