/*
 * Pins down when a component's lifecycle hooks run, by comparing the exact sequence of entries
 * that probes write into a shared log. Create and enable run as soon as a component is live on an
 * active object, while start, the updates and the destruction hooks wait for a step of the test
 * world. Most tests therefore arrange objects, clear the log, make one change or step, and compare
 * what was added. The last tests cover registered type names and the refusal of sequences on
 * inactive objects.
 */
#include "engine/core/Component.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "support/TestWorld.h"
#include "tests/engine/core/HookProbe.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

using testing::HookLog;
using testing::Probe;
using testing::ProbeActions;
using Calls = std::vector<std::string>;

TEST(Component, HooksRunInFrameOrder) {
    HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Object");
    object.AddComponent<Probe>(log, "A");
    object.AddComponent<testing::SequenceProbe>(log);
    // Both hooks ran inside AddComponent, before any step, because the object is active.
    EXPECT_EQ(log.calls, (Calls{"A.Create", "A.Enable"}));

    log.Clear();
    t.Step();
    // Starts head the frame, so a component's first frame has its fixed update after its start.
    EXPECT_EQ(log.calls, (Calls{"A.Start", "A.Fixed", "A.Update", "A.Late"}));
    log.Clear();
    t.Step();
    // The sequence begins in the first frame's start and waits for the next frame at once, so its
    // first entry comes in the second frame, between update and late update.
    EXPECT_EQ(log.calls, (Calls{"A.Fixed", "A.Update", "Sequence", "A.Late"}));
}

TEST(Component, StartRunsOnceBeforeTheFirstUpdate) {
    HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Object");
    Probe& probe = object.AddComponent<Probe>(log, "A");
    probe.SetEnabled(false);
    // The probe is disabled for this step, so the start stays pending instead of being lost.
    t.Step();
    EXPECT_EQ(log.Count("A.Start"), 0);
    probe.SetEnabled(true);
    t.Step(3);
    probe.SetEnabled(false);
    probe.SetEnabled(true);
    object.SetActive(false);
    object.SetActive(true);
    t.Step();
    EXPECT_EQ(log.Count("A.Create"), 1);
    EXPECT_EQ(log.Count("A.Start"), 1);
    // Enabled when added, by the first SetEnabled(true), by the second one and by SetActive(true).
    // The three disables are the two SetEnabled(false) calls and SetActive(false).
    EXPECT_EQ(log.Count("A.Enable"), 4);
    EXPECT_EQ(log.Count("A.Disable"), 3);
    // Three updates from Step(3) and one from the last step. The first step ran while the probe
    // was disabled.
    EXPECT_EQ(log.Count("A.Update"), 4);
    EXPECT_LT(log.IndexOf("A.Start"), log.IndexOf("A.Update"));
}

TEST(Component, AComponentEnabledDuringAnothersStartStartsInTheSameFrame) {
    HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Object");
    // Starter has to be added first to start first, so its action captures this pointer by
    // reference. It is set before the step that runs the action.
    Probe* late = nullptr;
    object.AddComponent<Probe>(log, "Starter",
                               ProbeActions{.onStart = [&](Probe&) { late->SetEnabled(true); }});
    late = &object.AddComponent<Probe>(log, "Late");
    late->SetEnabled(false);
    log.Clear();
    t.Step();
    // Enabling Late runs its enable hook inside Starter's start. Late then joins the same round of
    // starts, so both components take part in the whole frame.
    EXPECT_EQ(log.calls, (Calls{"Starter.Start", "Late.Enable", "Late.Start", "Starter.Fixed", "Late.Fixed",
                                "Starter.Update", "Late.Update", "Starter.Late", "Late.Late"}));
}

TEST(Component, AComponentAddedDuringAnUpdateStartsNextFrame) {
    HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Object");
    // The count check limits this to one new component. Without it, the second step would add
    // another.
    object.AddComponent<Probe>(log, "Adder", ProbeActions{.onUpdate = [&](Probe& p) {
                                   if (log.Count("Added.Create") == 0)
                                       p.GetGameObject().AddComponent<Probe>(log, "Added");
                               }});
    t.Step();
    EXPECT_EQ(log.Count("Added.Enable"), 1);
    EXPECT_EQ(log.Count("Added.Start"), 0);
    EXPECT_EQ(log.Count("Added.Update"), 0);
    // Nor does it get a late update before it has started.
    EXPECT_EQ(log.Count("Added.Late"), 0);
    const std::size_t mark = log.calls.size();
    t.Step();
    Calls second = log.Since(mark);
    // Its start heads the next frame, before any fixed update of that frame.
    EXPECT_EQ(second.front(), "Added.Start");
    EXPECT_LT(std::find(second.begin(), second.end(), "Added.Start"),
              std::find(second.begin(), second.end(), "Adder.Fixed"));
    EXPECT_LT(std::find(second.begin(), second.end(), "Added.Start"),
              std::find(second.begin(), second.end(), "Added.Update"));
}

TEST(Component, DisableAndDeactivateRunOnDisableOnlyForLiveComponents) {
    HookLog log;
    testing::TestWorld t;
    GameObject& root = t.Create("Root");
    GameObject& child = t.CreateChild(root, "Child");
    root.AddComponent<Probe>(log, "Root");
    child.AddComponent<Probe>(log, "Child");
    Probe& off = child.AddComponent<Probe>(log, "Off");
    off.SetEnabled(false);
    t.Step();
    log.Clear();

    root.SetActive(false);
    // The parent's component comes before the child's. Off is already disabled, so it has nothing
    // to leave and gets no hook.
    EXPECT_EQ(log.calls, (Calls{"Root.Disable", "Child.Disable"}));
    EXPECT_FALSE(off.IsActiveAndEnabled());
    log.Clear();
    root.SetActive(true);
    // Reactivating the object leaves each component's own enabled flag alone, so Off stays out
    // until SetEnabled(true).
    EXPECT_EQ(log.calls, (Calls{"Root.Enable", "Child.Enable"}));
    log.Clear();
    off.SetEnabled(true);
    EXPECT_EQ(log.calls, (Calls{"Off.Enable"}));
    EXPECT_TRUE(off.IsActiveAndEnabled());
}

TEST(Component, DestroyRunsOnDestroyAfterOnDisable) {
    HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Object");
    object.AddComponent<Probe>(log, "A");
    object.AddComponent<Probe>(log, "B").SetEnabled(false);
    t.Step();
    log.Clear();
    t.world().Destroy(&object);
    // Destroy only marks the object here; the hooks run during the next step.
    EXPECT_TRUE(log.calls.empty());
    t.Step();
    // B was disabled before, so it gets no second disable, but it was created and so still gets
    // its destroy hook.
    EXPECT_EQ(log.calls, (Calls{"A.Disable", "A.Destroy", "B.Destroy"}));
}

TEST(Component, AComponentOnAnInactiveObjectWaitsForActivation) {
    HookLog log;
    testing::TestWorld t;
    GameObject& parent = t.Create("Parent");
    parent.SetActive(false);
    GameObject& object = t.CreateChild(parent, "Object");
    object.AddComponent<Probe>(log, "A");
    t.Step(2);
    // The object's own flag is on, but its inactive parent holds back even the create hook.
    EXPECT_TRUE(log.calls.empty());

    // Destroying it before it ever ran sends no hooks at all.
    GameObject& never = t.CreateChild(parent, "Never");
    never.AddComponent<Probe>(log, "Never");
    t.world().Destroy(&never);
    t.Step();
    EXPECT_TRUE(log.calls.empty());

    parent.SetActive(true);
    EXPECT_EQ(log.calls, (Calls{"A.Create", "A.Enable"}));
    t.Step();
    EXPECT_EQ(log.Count("A.Start"), 1);
}

TEST(Component, ADisabledComponentIsCreatedButNotEnabledOrStarted) {
    HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Object");
    // Inactive first, so that the probe can be disabled before any hook runs. On an active object
    // AddComponent would have enabled it already.
    object.SetActive(false);
    Probe& probe = object.AddComponent<Probe>(log, "A");
    probe.SetEnabled(false);
    object.SetActive(true);
    t.Step();
    EXPECT_EQ(log.calls, (Calls{"A.Create"}));
}

TEST(Component, AHookThatDeactivatesItsObjectLeavesItConsistent) {
    HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Object");
    object.SetActive(false);
    object.AddComponent<Probe>(
        log, "A", ProbeActions{.onEnable = [](Probe& p) { p.GetGameObject().SetActive(false); }});
    object.AddComponent<Probe>(log, "B");
    object.SetActive(true);
    EXPECT_FALSE(object.ActiveInHierarchy());
    // A's disable runs nested in its own enable hook. The activation then stops before B, which
    // does not even get its create hook.
    EXPECT_EQ(log.calls, (Calls{"A.Create", "A.Enable", "A.Disable"}));
    t.Step();
    EXPECT_EQ(log.Count("A.Start"), 0);
}

struct Registered : Component {
    static void Reflect(TypeBuilder<Registered>&) {}
};
struct RegisteredChild : Registered {
    static void Reflect(TypeBuilder<RegisteredChild>&) {}
};
// Has no entry in the type registry, so its type name falls back to that of the base, "Component".
struct NotRegistered : Component {};

TEST(Component, TypeNameIsTheRegisteredName) {
    testing::TestWorld t;
    TypeRegistry::Get().Register<Registered>("RegisteredThing");
    TypeRegistry::Get().Register<RegisteredChild>("RegisteredChildThing");
    GameObject& object = t.Create("Object");
    Component& a = object.AddComponent<Registered>();
    Component& b = object.AddComponent<RegisteredChild>();
    Component& c = object.AddComponent<NotRegistered>();
    EXPECT_STREQ(a.TypeName(), "RegisteredThing");
    // The derived type reports its own entry, not the one of its registered base.
    EXPECT_STREQ(b.TypeName(), "RegisteredChildThing");
    EXPECT_STREQ(c.TypeName(), "Component");
    EXPECT_STREQ(object.GetTransform().TypeName(), "Transform");
}

TEST(Component, StartingASequenceOnAnInactiveObjectIsRefused) {
    struct Idle : Component {
        Sequence Wait() { co_await NextFrame{}; }
    };
    testing::TestWorld t;
    GameObject& object = t.Create("Sleeper");
    Idle& idle = object.AddComponent<Idle>();
    // Deactivated after the component was added, so the refusal comes from the inactive object and
    // not from a component that was never created.
    object.SetActive(false);
    SequenceHandle handle = idle.StartSequence(idle.Wait());
    // A refused start still returns a handle that can be asked, and nothing is left running in the
    // world.
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(t.log().Count(LogLevel::Error, "'Sleeper' is inactive"), 1);
    EXPECT_EQ(t.world().Sequences().RunningCount(), 0u);
}

} // namespace
} // namespace bl
