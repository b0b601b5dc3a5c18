/*
 * Checks how game objects answer for their active state, names, scene and components, each test in
 * a fresh `TestWorld`. Components carry small ids, so a search result can be compared as a list of
 * numbers that shows both what was found and in which order. The search tests share one fixed tree
 * with some branches switched off. The last test changes an object from inside its own enable hook
 * and reads the resulting order from a log.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"
#include "tests/engine/core/HookProbe.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

struct Part : Component {
    explicit Part(int id = 0) : id(id) {}
    int id;
};
// Derives from `Part`, so a search for `Part` also matches it while a search for `Handle` passes
// plain Parts by.
struct Handle : Part {
    using Part::Part;
};
struct Other : Component {};

std::vector<int> Ids(const std::vector<Part*>& parts) {
    std::vector<int> ids;
    for (Part* p : parts)
        ids.push_back(p->id);
    return ids;
}

TEST(GameObject, ActiveInHierarchyNeedsEveryAncestorActive) {
    // Each bit of the mask is one object's own flag, so the eight values cover every combination.
    // Mask 5 is root on, middle off, leaf on: the leaf's own flag stays true, yet it is inactive
    // in the hierarchy.
    for (int mask = 0; mask < 8; ++mask) {
        const bool rootOn = mask & 1, middleOn = mask & 2, leafOn = mask & 4;
        SCOPED_TRACE(::testing::Message()
                     << "root " << rootOn << ", middle " << middleOn << ", leaf " << leafOn);
        testing::TestWorld t;
        GameObject& root = t.Create("Root");
        GameObject& middle = t.CreateChild(root, "Middle");
        GameObject& leaf = t.CreateChild(middle, "Leaf");
        leaf.SetActive(leafOn);
        middle.SetActive(middleOn);
        root.SetActive(rootOn);
        EXPECT_EQ(leaf.ActiveSelf(), leafOn);
        EXPECT_EQ(middle.ActiveInHierarchy(), rootOn && middleOn);
        EXPECT_EQ(leaf.ActiveInHierarchy(), rootOn && middleOn && leafOn);
        root.SetActive(true);
        middle.SetActive(true);
        leaf.SetActive(true);
        EXPECT_TRUE(leaf.ActiveInHierarchy());
    }
}

TEST(GameObject, NamesTagsLayersAndPaths) {
    testing::TestWorld t;
    GameObject& root = t.Create("Room");
    GameObject& child = t.CreateChild(root, "Drawer");
    Part& part = child.AddComponent<Part>();
    EXPECT_EQ(child.Tag(), "Untagged");
    EXPECT_EQ(child.Layer(), 0);
    EXPECT_EQ(child.Path(), "Room/Drawer");
    EXPECT_EQ(part.ObjectName(), "Drawer");

    child.SetName("TopDrawer");
    child.SetTag("Storage");
    child.SetLayer(5);
    EXPECT_EQ(child.Path(), "Room/TopDrawer");
    // Components report the object's current name, in logs and traces alike.
    EXPECT_EQ(part.Name(), "TopDrawer");
    EXPECT_EQ(child.GetTransform().Name(), "TopDrawer");
    EXPECT_EQ(child.Tag(), "Storage");
    EXPECT_EQ(child.Layer(), 5);
}

TEST(GameObject, ChildrenBelongToTheirRootsScene) {
    testing::TestWorld t;
    Scene first = t.world().Scenes().ActiveScene();
    Scene second = t.world().Scenes().CreateScene("Second");
    GameObject& root = t.world().CreateObject("Root", second);
    GameObject& child = t.CreateChild(root, "Child");
    EXPECT_EQ(root.GetScene(), second);
    EXPECT_EQ(child.GetScene(), second);
    // Losing the parent must not move the child to the active scene, which is still `first`.
    child.GetTransform().SetParent(nullptr);
    EXPECT_EQ(child.GetScene(), second);
    EXPECT_EQ(t.Create("Loose").GetScene(), first);
    EXPECT_FALSE(t.world().CreateDetachedObject("Detached")->GetScene().IsValid());
}

TEST(GameObject, GetComponentFindsTheFirstOfTheTypeAndSkipsDestroyedOnes) {
    testing::TestWorld t;
    GameObject& object = t.Create("Thing");
    Part& first = object.AddComponent<Part>(1);
    // Added between two Parts, so the expected 1, 2, 3 shows that derived components are listed
    // too, in the order they were added.
    Handle& handle = object.AddComponent<Handle>(2);
    object.AddComponent<Part>(3);
    EXPECT_EQ(object.GetComponent<Part>(), &first);
    EXPECT_EQ(object.GetComponent<Handle>(), &handle);
    EXPECT_EQ(object.GetComponent<Other>(), nullptr);
    std::vector<Part*> all;
    object.GetComponents(all);
    EXPECT_EQ(Ids(all), (std::vector<int>{1, 2, 3}));

    // Disabled components are still found; destroyed ones are gone at once.
    first.SetEnabled(false);
    EXPECT_EQ(object.GetComponent<Part>(), &first);
    // No `Step` follows, so the lookup has to pass over the component straight after the call; the
    // next match for `Part` is then the Handle.
    t.world().Destroy(&first);
    EXPECT_EQ(object.GetComponent<Part>(), &handle);
}

/// Root(1) ─ A(2) ─ A1(3)
///         │      └ A2(4, inactive)
///         └ B(5, inactive) ─ B1(6)
///         └ C(7)
class Tree {
public:
    explicit Tree(testing::TestWorld& t)
        : root(t.Create("Root")), a(t.CreateChild(root, "A")), a1(t.CreateChild(a, "A1")),
          a2(t.CreateChild(a, "A2")), b(t.CreateChild(root, "B")), b1(t.CreateChild(b, "B1")),
          c(t.CreateChild(root, "C")) {
        // The ids follow the depth-first order of the tree, so a search that includes inactive
        // objects must give 1 to 7 in sequence.
        int id = 1;
        for (GameObject* o : {&root, &a, &a1, &a2, &b, &b1, &c})
            o->AddComponent<Part>(id++);
        a2.SetActive(false);
        b.SetActive(false);
    }
    GameObject &root, &a, &a1, &a2, &b, &b1, &c;
};

TEST(GameObject, SearchesInChildrenWalkDepthFirst) {
    testing::TestWorld t;
    Tree tree(t);
    std::vector<Part*> found;
    tree.root.GetComponentsInChildren(found);
    // 4 is missing because A2 itself is off, 5 because B is off, and 6 because B1, though its own
    // flag is on, lies below B.
    EXPECT_EQ(Ids(found), (std::vector<int>{1, 2, 3, 7}));
    found.clear();
    tree.root.GetComponentsInChildren(found, true);
    EXPECT_EQ(Ids(found), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // GetComponentInChildren skips inactive branches unless asked.
    tree.a.AddComponent<Handle>(40);
    tree.b1.AddComponent<Handle>(60);
    tree.a2.AddComponent<Handle>(41);
    EXPECT_EQ(tree.root.GetComponentInChildren<Handle>()->id, 40);
    EXPECT_EQ(tree.b.GetComponentInChildren<Handle>(true)->id, 60);
    EXPECT_EQ(tree.b.GetComponentInChildren<Other>(true), nullptr);
    // This hides 40 on A and 41 below it, and 60 was already hidden under B, so only a search that
    // includes inactive objects still finds a Handle.
    tree.a.SetActive(false);
    EXPECT_EQ(tree.root.GetComponentInChildren<Handle>(), nullptr);
    EXPECT_EQ(tree.root.GetComponentInChildren<Handle>(true)->id, 40);
}

TEST(GameObject, GetComponentInParentWalksUpFromItself) {
    testing::TestWorld t;
    Tree tree(t);
    tree.a.AddComponent<Handle>(20);
    EXPECT_EQ(tree.a1.GetComponentInParent<Handle>()->id, 20);
    EXPECT_EQ(tree.a.GetComponentInParent<Handle>()->id, 20);
    // The nearest match wins: A1's own Part 3 comes before the 2 on A and the 1 on the root.
    EXPECT_EQ(tree.a1.GetComponentInParent<Part>()->id, 3);
    EXPECT_EQ(tree.c.GetComponentInParent<Handle>(), nullptr);
    // B1 is inactive through B, so these two searches ask for inactive objects as well.
    EXPECT_EQ(tree.b1.GetComponentInParent<Other>(true), nullptr);
    EXPECT_EQ(tree.b1.GetComponentInParent<Part>(true)->id, 6);
}

TEST(GameObject, HooksMayAddComponentsAndChildrenDuringActivation) {
    // Declared before the world and so destroyed after it, which keeps the log alive for as long
    // as the probes writing to it.
    testing::HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Spawner");
    // Switched off before the probe is added, so that its enable hook runs inside the
    // `SetActive(true)` below.
    object.SetActive(false);
    object.AddComponent<testing::Probe>(log, "First",
                                        testing::ProbeActions{.onEnable = [&](testing::Probe& p) {
                                            // Only the component is guarded against being added
                                            // twice; the child is not, so the final child count of
                                            // 1 also shows that the hook ran once.
                                            if (log.Count("Added.Create") == 0)
                                                p.GetGameObject().AddComponent<testing::Probe>(log, "Added");
                                            GameObject& child = t.CreateChild(p.GetGameObject(), "Child");
                                            child.AddComponent<testing::Probe>(log, "Child");
                                        }});
    object.SetActive(true);
    // What the hook adds is created and enabled within the adding call, so Added's pair is
    // complete before Child's begins. No Start appears yet; those come with the step.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"First.Create", "First.Enable", "Added.Create",
                                                   "Added.Enable", "Child.Create", "Child.Enable"}));
    t.Step();
    EXPECT_EQ(log.Count("First.Start"), 1);
    EXPECT_EQ(log.Count("Added.Start"), 1);
    EXPECT_EQ(log.Count("Child.Start"), 1);
    EXPECT_EQ(object.GetTransform().ChildCount(), 1u);
}

} // namespace
} // namespace bl
