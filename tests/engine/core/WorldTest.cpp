/*
 * Drives a World through whole frames and checks which hooks and systems run, in what order, and
 * when destroyed objects go away. Every test builds its own testing::TestWorld, fills it with
 * objects and systems, advances it with Step and then compares what was recorded with an exact
 * expected list. Most recording goes through Probe components that write labelled entries such as
 * "A.Update" to a HookLog, while small local systems and components keep counters of their own.
 * Whatever a hook writes to has to be declared before the world, because destroy hooks also run
 * while the world is torn down.
 */
#include "engine/core/World.h"

#include "engine/core/Time.h"
#include "support/TestWorld.h"
#include "tests/engine/core/HookProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace bl {
namespace {

using testing::HookLog;
using testing::Probe;
using testing::ProbeActions;
using Calls = std::vector<std::string>;

/// Counts the fixed steps of each frame.
class FixedCounter : public WorldSystem {
public:
    using WorldSystem::WorldSystem;
    void FixedStep(float) override { ++current_; }
    // Closes the frame's count and starts the next from zero. A frame with no fixed step still
    // adds an entry of 0, so perFrame has one entry per frame and its index is the frame number
    // less one.
    void EndFrame() override {
        perFrame.push_back(current_);
        current_ = 0;
    }
    std::vector<int> perFrame;

private:
    int current_ = 0;
};

TEST(World, FixedStepsPerFrame) {
    // The expected patterns count steps of this length, so they hold only while the world's fixed
    // step is 1/72 s.
    const float fixed = 1.0f / 72;
    struct Case {
        const char* name;
        float frameTime;
        float timeScale;
        std::vector<int> pattern; // repeats over the run
    };
    // Time left over carries into the next frame: at 2.5 steps a frame the first runs 2 and keeps
    // half a step, and the second has 3 to run. The cap comes after scaling: 0.25 s at double
    // speed is 0.5 s, cut to 1/3 s, which is 24 steps of 1/72 s.
    const Case cases[] = {
        {"frame equal to the fixed step", fixed, 1, {1}},
        {"half the fixed step", fixed / 2, 1, {0, 1}},
        {"2.5 fixed steps", fixed * 2.5f, 1, {2, 3}},
        {"slow frame capped at 1/3 s", 1.0f, 1, {24}},
        {"half time scale", fixed, 0.5f, {0, 1}},
        {"double time scale", fixed, 2, {2}},
        {"paused", fixed, 0, {0}},
        {"cap applies to the scaled step", 0.25f, 2, {24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no leftover time from the case before shifts the pattern.
        testing::TestWorld t;
        t.frameTime = c.frameTime;
        t.world().GetClock().timeScale = c.timeScale;
        // Asking for the system creates it, so this has to come before Step or the first frames
        // would go uncounted.
        FixedCounter& counter = t.world().System<FixedCounter>();
        t.Step(72);
        // Stops the test here if a frame went unrecorded, since the loop below would otherwise
        // check only the entries that exist.
        ASSERT_EQ(counter.perFrame.size(), 72u);
        for (std::size_t i = 0; i < counter.perFrame.size(); ++i)
            ASSERT_EQ(counter.perFrame[i], c.pattern[i % c.pattern.size()]) << "frame " << i + 1;
    }
}

TEST(World, ComponentsGetOneFixedUpdatePerFixedStepOnceStarted) {
    HookLog log;
    testing::TestWorld t;
    t.frameTime = 2.5f / 72;
    t.Create("Body").AddComponent<Probe>(log, "Body");
    FixedCounter& counter = t.world().System<FixedCounter>();
    t.Step(10);
    // Started at the head of the first frame, so it takes every fixed step from the first on.
    int steps = std::accumulate(counter.perFrame.begin(), counter.perFrame.end(), 0);
    // Compared with the steps the world really ran instead of a literal 25 (ten frames of 2.5), so
    // rounding in the frame time cannot upset the test.
    EXPECT_EQ(log.Count("Body.Fixed"), steps);
}

/// Records each phase it is called in.
class PhaseRecorder : public WorldSystem {
public:
    PhaseRecorder(World& world) : WorldSystem(world) {}
    // Has to be set before the first Step, because the hooks below use it without a null check.
    HookLog* log = nullptr;
    void FixedStep(float) override { log->Add("System.FixedStep"); }
    void Input() override { log->Add("System.Input"); }
    void Interaction() override { log->Add("System.Interaction"); }
    void Animation() override { log->Add("System.Animation"); }
    void Present() override { log->Add("System.Present"); }
    void EndFrame() override { log->Add("System.EndFrame"); }
};

// The first step gets creation and start-up out of the way. Victim is then destroyed between
// frames, so the second step shows a plain frame together with the end of a pending destruction.
TEST(World, AFrameRunsItsPhasesInOrder) {
    HookLog log;
    testing::TestWorld t;
    t.world().System<PhaseRecorder>().log = &log;
    GameObject& object = t.Create("Object");
    object.AddComponent<Probe>(log, "A");
    object.AddComponent<testing::SequenceProbe>(log);
    Probe& victim = t.Create("Victim").AddComponent<Probe>(log, "Victim");
    t.Step();
    t.world().Destroy(&victim.GetGameObject());
    log.Clear();
    t.Step();
    // Components take a fixed step before the systems do, sequences resume between Update and the
    // Animation phase, and LateUpdate falls between Animation and Present. Victim has no Fixed,
    // Update or Late entry: it is already out of the frame, and only its Disable and Destroy hooks
    // remain, after EndFrame.
    EXPECT_EQ(log.calls, (Calls{"A.Fixed", "System.FixedStep", "System.Input", "System.Interaction",
                                "A.Update", "Sequence", "System.Animation", "A.Late", "System.Present",
                                "System.EndFrame", "Victim.Disable", "Victim.Destroy"}));
}

struct Late : WorldSystem {
    using WorldSystem::WorldSystem;
    int inputs = 0;
    void Input() override { ++inputs; }
};
// Each N is a separate type, so each System<Filler<N>>() call makes one more system.
template <int N> struct Filler : WorldSystem { using WorldSystem::WorldSystem; };
// Creates systems from inside the Input phase. Only the first Input makes anything new; on later
// frames the same calls find the systems that already exist.
struct Maker : WorldSystem {
    using WorldSystem::WorldSystem;
    void Input() override {
        // Enough new systems that the world's list has to grow while it is being walked.
        world_.System<Filler<1>>();
        world_.System<Filler<2>>();
        world_.System<Filler<3>>();
        world_.System<Filler<4>>();
        world_.System<Filler<5>>();
        world_.System<Late>();
    }
};

TEST(World, ASystemMadeDuringAPhaseJoinsIt) {
    testing::TestWorld t;
    t.world().System<Maker>();
    EXPECT_EQ(t.world().FindSystem<Late>(), nullptr);
    t.Step();
    ASSERT_NE(t.world().FindSystem<Late>(), nullptr);
    // One call in the very frame that created it: the walk over the systems has to notice entries
    // added behind its current position, even after the list has moved in memory.
    EXPECT_EQ(t.world().FindSystem<Late>()->inputs, 1);
    EXPECT_EQ(&t.world().System<Late>(), t.world().FindSystem<Late>());
    t.Step(2);
    // One input from the first frame and two from the next two steps. A second Late instance, or a
    // missed frame, would change the total.
    EXPECT_EQ(t.world().System<Late>().inputs, 3);
}

TEST(World, DestroyTakesEffectAtOnceAndFinishesAtTheEndOfTheFrame) {
    HookLog log;
    testing::TestWorld t;
    Ref<GameObject> doomedRef, childRef;
    // The destroyer updates first, so the rest of the frame runs with the objects destroyed.
    t.Create("Destroyer").AddComponent<Probe>(log, "Destroyer", ProbeActions{.onUpdate = [&](Probe&) {
                                                  // Acts in the second frame only, so both doomed
                                                  // objects have been through one normal frame before
                                                  // they go.
                                                  if (t.world().GetClock().frameCount != 2)
                                                      return;
                                                  // The raw pointer is taken first because childRef
                                                  // reads as empty once the parent is destroyed. The
                                                  // object itself stays in memory until the end of the
                                                  // frame, so the pointer can still be asked for
                                                  // IsDestroyed.
                                                  GameObject* child = childRef.Get();
                                                  t.world().Destroy(doomedRef.Get());
                                                  EXPECT_FALSE(doomedRef);
                                                  EXPECT_FALSE(childRef);
                                                  EXPECT_TRUE(child->IsDestroyed());
                                                  // Destroyed objects are still counted until the
                                                  // frame finishes them: Destroyer, Doomed and Child
                                                  // make 3. After the step the count is 1.
                                                  EXPECT_EQ(t.world().ObjectCount(), 3u);
                                              }});
    GameObject& doomed = t.Create("Doomed");
    GameObject& child = t.CreateChild(doomed, "Child");
    doomed.AddComponent<Probe>(log, "Doomed");
    child.AddComponent<Probe>(log, "Child");
    doomedRef = &doomed;
    childRef = &child;
    t.Step();
    const std::size_t mark = log.calls.size();
    t.Step();
    Calls frame = log.Since(mark);
    // The next check steps back five entries from the end, which is only valid if there are at
    // least five.
    ASSERT_GE(frame.size(), 5u);
    // The whole subtree is disabled before any of it is destroyed, parent before child, and all of
    // it after the last LateUpdate.
    EXPECT_EQ(Calls(frame.end() - 5, frame.end()), (Calls{"Destroyer.Late", "Doomed.Disable", "Child.Disable",
                                                          "Doomed.Destroy", "Child.Destroy"}));
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "Doomed.Update"), 0);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "Child.Update"), 0);
    EXPECT_EQ(t.world().ObjectCount(), 1u);
}

TEST(World, DestroyingAComponentAloneLeavesTheRestRunning) {
    HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Object");
    Probe& gone = object.AddComponent<Probe>(log, "Gone");
    object.AddComponent<Probe>(log, "Kept");
    t.Step();
    t.world().Destroy(&gone);
    // The second call has to change nothing: the log below still shows a single Gone.Disable and
    // Gone.Destroy.
    t.world().Destroy(&gone);
    // The destroyed probe is still attached at this point, yet the lookup already passes over it
    // and returns the next one of the type.
    EXPECT_EQ(object.GetComponent<Probe>()->Label(), "Kept");
    log.Clear();
    t.Step();
    EXPECT_EQ(log.calls, (Calls{"Kept.Fixed", "Kept.Update", "Kept.Late", "Gone.Disable", "Gone.Destroy"}));
    EXPECT_EQ(object.Components().size(), 2u); // the transform and the kept probe
    EXPECT_TRUE(object.ActiveInHierarchy());

    // A transform cannot go on its own.
    t.world().Destroy(&object.GetTransform());
    // The request is refused with one logged error, and the object lives on through the next
    // frame.
    EXPECT_EQ(t.log().Count(LogLevel::Error, "Transform cannot be destroyed on its own"), 1);
    t.Step();
    EXPECT_TRUE(object.IsAlive());
}

// Follows a chain inside one end-of-frame pass: First's hook destroys Second, whose hook destroys
// a probe on Third and also creates and destroys a new object with a child. The pass has to go on
// until nothing is queued, so a single Step finishes them all.
TEST(World, DestroyHooksMayDestroyMore) {
    HookLog log;
    testing::TestWorld t;
    GameObject& first = t.Create("First");
    GameObject& second = t.Create("Second");
    GameObject& third = t.Create("Third");
    Probe& thirdProbe = third.AddComponent<Probe>(log, "ThirdProbe");
    Ref<GameObject> secondRef(&second), firstRef(&first);
    Ref<Probe> thirdProbeRef(&thirdProbe);
    first.AddComponent<Probe>(log, "First", ProbeActions{.onDestroy = [&](Probe& p) {
                                  t.world().Destroy(secondRef.Get());
                                  t.world().Destroy(&p.GetGameObject()); // again: already going
                              }});
    second.AddComponent<Probe>(log, "Second", ProbeActions{.onDestroy = [&](Probe&) {
                                   t.world().Destroy(thirdProbeRef.Get());
                                   // Destroying an object whose child is already queued.
                                   GameObject& extra = t.Create("Extra");
                                   GameObject& extraChild = t.CreateChild(extra, "ExtraChild");
                                   extraChild.AddComponent<Probe>(log, "ExtraChild");
                                   // The child is queued on its own and then again as part of its
                                   // parent, and its Destroy hook must still run once.
                                   t.world().Destroy(&extraChild);
                                   t.world().Destroy(&extra);
                               }});
    t.Step();
    t.world().Destroy(&first);
    t.Step();
    // A count of 1 covers both mistakes: 0 would mean something queued during the pass was left
    // behind, 2 that it was finished twice.
    for (const char* label : {"First", "Second", "ThirdProbe", "ExtraChild"})
        EXPECT_EQ(log.Count(std::string(label) + ".Destroy"), 1) << label;
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(third.IsAlive());
    // Only Third is left. It lost its probe but was never destroyed itself.
    EXPECT_EQ(t.world().ObjectCount(), 1u);
}

TEST(World, DestroyImmediateRunsTheHooksNow) {
    HookLog log;
    testing::TestWorld t;
    GameObject& object = t.Create("Object");
    object.AddComponent<Probe>(log, "A");
    Ref<GameObject> ref(&object);
    t.world().DestroyImmediate(&object);
    // No Step is made, so all four hooks ran inside the calls that create and destroy the object.
    EXPECT_EQ(log.calls, (Calls{"A.Create", "A.Enable", "A.Disable", "A.Destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(t.world().ObjectCount(), 0u);
    // Null is accepted by both calls and does nothing.
    t.world().Destroy(nullptr);
    t.world().DestroyImmediate(nullptr);
}

TEST(World, TeardownFinishesEveryObjectOnceEvenWhenHooksDestroyOrCreate) {
    HookLog log;
    // The hooks run while the world is torn down, so what they read must outlive it.
    Ref<GameObject> secondRef;
    {
        testing::TestWorld t;
        GameObject& first = t.Create("First");
        GameObject& second = t.Create("Second");
        secondRef = Ref<GameObject>(&second);
        first.AddComponent<Probe>(
            log, "First", ProbeActions{.onDestroy = [&](Probe&) { t.world().Destroy(secondRef.Get()); }});
        second.AddComponent<Probe>(log, "Second", ProbeActions{.onDestroy = [&](Probe&) {
                                       t.Create("Made").AddComponent<Probe>(log, "Made");
                                   }});
        // Declared after the object whose hook creates Made, so teardown still has an ordinary
        // root to finish once a new one has appeared in the middle of it.
        t.Create("Third").AddComponent<Probe>(log, "Third");
        t.Step();
    }
    // Second is destroyed by First's hook and then reached by teardown as well, and Made is born
    // during teardown. Each still gets exactly one Disable and one Destroy.
    for (const char* label : {"First", "Second", "Third", "Made"}) {
        EXPECT_EQ(log.Count(std::string(label) + ".Disable"), 1) << label;
        EXPECT_EQ(log.Count(std::string(label) + ".Destroy"), 1) << label;
    }
    EXPECT_LT(log.IndexOf("First.Destroy"), log.IndexOf("Second.Destroy"));
    EXPECT_LT(log.IndexOf("Second.Destroy"), log.IndexOf("Third.Destroy"));
}

TEST(World, TeardownTakesTheRootsInTurnEachStillSeeingTheOnesAfterIt) {
    HookLog log;
    std::vector<std::string> seen;
    std::size_t mark = 0;
    // The hooks run while the world is torn down, so what they read must outlive it.
    Ref<GameObject> firstRef, secondRef;
    // Notes which of the two roots can still be reached through a Ref at the moment the hook runs.
    auto look = [&](const char* who) {
        seen.push_back(std::string(who) + (firstRef ? " sees First" : " misses First") +
                       (secondRef ? ", sees Second" : ", misses Second"));
    };
    {
        testing::TestWorld t;
        GameObject& first = t.Create("First");
        GameObject& second = t.Create("Second");
        t.CreateChild(second, "Child").AddComponent<Probe>(log, "Child");
        firstRef = Ref<GameObject>(&first);
        secondRef = Ref<GameObject>(&second);
        first.AddComponent<Probe>(log, "First", ProbeActions{.onDestroy = [&](Probe&) { look("First"); }});
        second.AddComponent<Probe>(log, "Second", ProbeActions{.onDestroy = [&](Probe&) { look("Second"); }});
        t.Step();
        // Marks the end of the normal frame, so that only entries written by the teardown are
        // compared.
        mark = log.calls.size();
    }
    // As if each root were destroyed alone, in order: its hooks run before the next root goes.
    EXPECT_EQ(seen, (Calls{"First misses First, sees Second", "Second misses First, misses Second"}));
    EXPECT_EQ(log.Since(mark), (Calls{"First.Disable", "First.Destroy", "Second.Disable", "Child.Disable",
                                      "Second.Destroy", "Child.Destroy"}));
}

TEST(World, DestroyingManyChildrenInOneFrameLeavesTheParentWithTheRestInOrder) {
    testing::TestWorld t;
    GameObject& parent = t.Create("Parent");
    std::vector<GameObject*> children;
    for (int i = 0; i < 10; ++i)
        children.push_back(&t.CreateChild(parent, "C" + std::to_string(i)));
    // Makes C3 a parent too, so the destroyed set includes a subtree and the count below shows
    // that its child went along.
    t.CreateChild(*children[3], "Grandchild");
    for (int i = 0; i < 10; i += 2)
        t.world().Destroy(children[static_cast<std::size_t>(i)]);
    t.world().Destroy(children[3]);
    t.Step();
    std::vector<std::string> left;
    for (Transform* child : parent.GetTransform().Children())
        left.push_back(child->ObjectName());
    // C0, C2, C4, C6, C8 and C3 go, and the four others keep their order. With the parent that
    // makes 5 objects.
    EXPECT_EQ(left, (Calls{"C1", "C5", "C7", "C9"}));
    EXPECT_EQ(t.world().ObjectCount(), 5u);
    EXPECT_EQ(t.world().Find("Parent/C7"), children[7]);
    EXPECT_EQ(t.world().Find("Parent/C3/Grandchild"), nullptr);
}

// The id tells parts of the same type apart, so a search result can be compared as a plain list of
// numbers.
struct Part : Component {
    explicit Part(int id = 0) : id(id) {}
    int id;
};
std::vector<int> Ids(const std::vector<Part*>& parts) {
    std::vector<int> ids;
    for (Part* p : parts)
        ids.push_back(p->id);
    return ids;
}

TEST(World, FindOfTypeSkipsInactiveObjectsAndDisabledComponentsUnlessAsked) {
    testing::TestWorld t;
    GameObject& r1 = t.Create("R1");
    r1.AddComponent<Part>(1);
    r1.AddComponent<Part>(2).SetEnabled(false);
    GameObject& r2 = t.Create("R2");
    r2.AddComponent<Part>(3);
    r2.SetActive(false);
    t.CreateChild(r1, "C").AddComponent<Part>(4);
    Scene other = t.world().Scenes().CreateScene("Other");
    t.world().CreateObject("R3", other).AddComponent<Part>(5);

    std::vector<Part*> found;
    t.world().FindAllOfType(found);
    // Part 2 is disabled and part 3 sits on an inactive object, so both are left out. The search
    // covers every scene, which is why part 5 in "Other" is found.
    EXPECT_EQ(Ids(found), (std::vector<int>{1, 4, 5}));
    found.clear();
    t.world().FindAllOfType(found, true);
    // The order is by hierarchy, not by creation: R1's own parts, then its child's part 4, then
    // R2's part 3, then the other scene.
    EXPECT_EQ(Ids(found), (std::vector<int>{1, 2, 4, 3, 5}));

    EXPECT_EQ(t.world().FindFirstOfType<Part>()->id, 1);
    r1.GetComponent<Part>()->SetEnabled(false);
    // Parts 1 and 2 are now both disabled, so the first enabled one is part 4 on the child.
    EXPECT_EQ(t.world().FindFirstOfType<Part>()->id, 4);
    EXPECT_EQ(t.world().FindFirstOfType<Part>(true)->id, 1);
    t.world().Destroy(r1.GetComponent<Part>());
    EXPECT_EQ(t.world().FindFirstOfType<Part>(true)->id, 2);
    t.world().Destroy(&r1);
    // No frame has run since the two Destroy calls, so searches drop destroyed things at once. R1
    // takes part 4 with it and R2 is inactive, which leaves part 5.
    EXPECT_EQ(t.world().FindFirstOfType<Part>()->id, 5);
}

TEST(World, FindWithTagAndFindByPathSeeActiveObjectsOnly) {
    testing::TestWorld t;
    // The inactive object with the tag is created first, so a tag search that ignored the active
    // state would return it instead of the real player.
    GameObject& hiddenPlayer = t.Create("Hidden");
    hiddenPlayer.SetTag("Player");
    hiddenPlayer.SetActive(false);
    GameObject& room = t.Create("Room");
    GameObject& player = t.CreateChild(room, "Player");
    player.SetTag("Player");
    GameObject& off = t.CreateChild(room, "Off");
    off.SetActive(false);
    GameObject& gone = t.CreateChild(room, "Gone");
    t.world().Destroy(&gone);

    EXPECT_EQ(t.world().FindWithTag("Player"), &player);
    EXPECT_EQ(t.world().FindWithTag("Nobody"), nullptr);
    std::vector<GameObject*> tagged;
    t.world().FindAllWithTag("Player", tagged);
    EXPECT_EQ(tagged, (std::vector<GameObject*>{&player}));

    struct Case {
        const char* path;
        GameObject* expected;
    };
    // A path starts at a root, so "Player" alone finds nothing although Room has a child of that
    // name. "Room/Gone" is destroyed but not yet finished, and already cannot be found.
    const Case cases[] = {{"Room", &room},     {"Room/Player", &player}, {"Room/Off", nullptr},
                          {"Hidden", nullptr}, {"Player", nullptr},      {"Room/Gone", nullptr},
                          {"Nothing", nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(t.world().Find(c.path), c.expected) << c.path;
}

TEST(World, CreateObjectMakesAnActiveNamedRootOfTheActiveScene) {
    testing::TestWorld t;
    Scene side = t.world().Scenes().CreateScene("Side");
    GameObject& object = t.world().CreateObject("Lamp");
    GameObject& elsewhere = t.world().CreateObject("Chair", side);
    EXPECT_EQ(object.Name(), "Lamp");
    EXPECT_TRUE(object.ActiveInHierarchy());
    EXPECT_EQ(object.GetTransform().Parent(), nullptr);
    EXPECT_EQ(object.GetScene(), t.world().Scenes().ActiveScene());
    EXPECT_EQ(elsewhere.GetScene(), side);
    std::vector<GameObject*> roots;
    side.GetRootObjects(roots);
    EXPECT_EQ(roots, (std::vector<GameObject*>{&elsewhere}));
}

TEST(World, ComponentsReachTheirOwnWorldWhicheverWorldsLiveOrGoFirst) {
    HookLog log;
    // Held by pointer so that the world made first can also be the first to go.
    auto first = std::make_unique<testing::TestWorld>();
    auto second = std::make_unique<testing::TestWorld>();
    // Each hook asks its own component for the world and steps nothing else.
    std::vector<World*> seenByFirst, seenBySecond;
    Probe& a = first->Create("A").AddComponent<Probe>(
        log, "A", ProbeActions{.onUpdate = [&](Probe& p) { seenByFirst.push_back(&p.GetWorld()); }});
    Probe& b = second->Create("B").AddComponent<Probe>(
        log, "B", ProbeActions{.onUpdate = [&](Probe& p) { seenBySecond.push_back(&p.GetWorld()); }});
    EXPECT_EQ(&a.GetWorld(), &first->world());
    EXPECT_EQ(&b.GetWorld(), &second->world());
    EXPECT_EQ(a.GetGameObject().TryWorld(), &first->world());
    EXPECT_EQ(first->world().Find("B"), nullptr);
    EXPECT_EQ(second->world().Find("A"), nullptr);

    first->Step();
    second->Step(2);
    EXPECT_EQ(seenByFirst, (std::vector<World*>{&first->world()}));
    EXPECT_EQ(seenBySecond, (std::vector<World*>{&second->world(), &second->world()}));

    // Saved so that the last check has an address to compare with after the other world is gone.
    World* secondWorld = &second->world();
    first.reset(); // out of order
    second->Step();
    EXPECT_EQ(seenBySecond.size(), 3u);
    EXPECT_EQ(seenBySecond.back(), secondWorld);
    EXPECT_EQ(log.Count("B.Update"), 3);
}

} // namespace
} // namespace bl

namespace {

/// Systems that record the order in which their Input phase runs.
std::vector<std::string>* g_systemCalls = nullptr;
// The Order constant gives the system its place among the others. The Input hook writes that order
// as a number, so the log shows the sequence directly. g_systemCalls has to point at a list before
// any frame runs.
template <bl::SystemOrder O> struct Placed : bl::WorldSystem {
    static constexpr bl::SystemOrder Order = O;
    using WorldSystem::WorldSystem;
    void Input() override { g_systemCalls->push_back(std::to_string(static_cast<int>(O))); }
};
using Audio = Placed<bl::SystemOrder::Audio>;
using Physics = Placed<bl::SystemOrder::Physics>;
using Animation = Placed<bl::SystemOrder::Animation>;

} // namespace

namespace bl {

TEST(World, SystemsRunInTheirPlaceWhoeverAskedFirst) {
    std::vector<std::string> calls;
    g_systemCalls = &calls;
    // Asked for in reverse order: the phases still run physics, animation, audio.
    for (int attempt = 0; attempt < 2; ++attempt) {
        calls.clear();
        testing::TestWorld t;
        if (attempt == 0) {
            t.world().System<Audio>();
            t.world().System<Animation>();
            t.world().System<Physics>();
        } else {
            t.world().System<Animation>();
            t.world().System<Physics>();
            t.world().System<Audio>();
        }
        t.Step();
        // Both attempts expect the same list, so the place comes from Order and not from who asked
        // first.
        EXPECT_EQ(calls, (std::vector<std::string>{"100", "400", "500"})) << "attempt " << attempt;
    }
    // The list is local to this test, so the global must not keep pointing at it after the return.
    g_systemCalls = nullptr;
}

TEST(World, TheEngineSystemsExistFromConstructionInFrameOrder) {
    testing::TestWorld t; // registers every type and the engine's systems
    std::vector<std::string> names;
    // The reference is polymorphic, so typeid gives the actual system type. The text of name()
    // differs between compilers, which is why it is searched for a part and not compared whole.
    t.world().ForEachSystem([&](WorldSystem& system) { names.push_back(typeid(system).name()); });
    ASSERT_GE(names.size(), 5u);
    auto at = [&](const char* part) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i].find(part) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    };
    // A missing name gives -1. Requiring 0 or more here makes the chain below catch the rest,
    // since a missing later system would compare as lower than the one before it.
    EXPECT_GE(at("PhysicsSystem"), 0);
    EXPECT_LT(at("PhysicsSystem"), at("InputSystem"));
    EXPECT_LT(at("InputSystem"), at("XRInteractionSystem"));
    EXPECT_LT(at("XRInteractionSystem"), at("RenderAssets"));
    EXPECT_LT(at("RenderAssets"), at("StateTracer"));
}

TEST(World, ComponentsAreCalledOnlyForTheFrameHooksTheyOverride) {
    struct Quiet : Component {};
    struct LateOnly : Component {
        int calls = 0;
        void OnLateUpdate(const Clock&) override { ++calls; }
    };
    testing::TestWorld t;
    // Counts taken before anything is added, so the checks hold whatever hooked components the
    // world already has.
    const std::size_t updates = t.world().ComponentsWithHook(UpdateHook);
    const std::size_t lates = t.world().ComponentsWithHook(LateUpdateHook);
    for (int i = 0; i < 100; ++i)
        t.Create("Quiet").AddComponent<Quiet>();
    LateOnly& late = t.Create("Late").AddComponent<LateOnly>();
    EXPECT_EQ(t.world().ComponentsWithHook(UpdateHook), updates);
    // The component is counted as soon as it is added, before any frame, and only for the hook it
    // overrides.
    EXPECT_EQ(t.world().ComponentsWithHook(LateUpdateHook), lates + 1);
    t.Step(3);
    EXPECT_EQ(late.calls, 3);
    late.SetEnabled(false);
    t.Step();
    EXPECT_EQ(t.world().ComponentsWithHook(LateUpdateHook), lates);
    EXPECT_EQ(late.calls, 3);
}

TEST(World, APausedFrameHookIsSkippedUntilResumedOrTheComponentLeavesLive) {
    struct Pausing : Component {
        std::vector<std::string>* calls = nullptr;
        std::string name;
        bool pauseNext = false;
        void OnLateUpdate(const Clock&) override {
            calls->push_back(name);
            if (pauseNext)
                PauseFrameHook(LateUpdateHook);
        }
        // Empty on purpose: it puts the component on a second hook's list, so the test can show
        // that pausing LateUpdate leaves Update alone.
        void OnUpdate(const Clock&) override {}
        void Pause() { PauseFrameHook(LateUpdateHook); }
        void Resume() { ResumeFrameHook(LateUpdateHook); }
    };
    std::vector<std::string> calls;
    testing::TestWorld t;
    // Fills in calls before the first Step, because OnLateUpdate uses the pointer unchecked.
    auto make = [&](const char* name) -> Pausing& {
        Pausing& component = t.Create(name).AddComponent<Pausing>();
        component.calls = &calls;
        component.name = name;
        return component;
    };
    Pausing& a = make("A");
    Pausing& b = make("B");
    Pausing& c = make("C");
    const std::size_t lates = t.world().ComponentsWithHook(LateUpdateHook);
    const std::size_t updates = t.world().ComponentsWithHook(UpdateHook);
    t.Step();
    EXPECT_EQ(calls, (Calls{"A", "B", "C"}));

    // Pausing itself inside its own hook: called this walk, not the next ones.
    a.pauseNext = true;
    calls.clear();
    t.Step(2);
    // The first frame still calls A, which pauses itself during that call, and the second calls
    // only B and C.
    EXPECT_EQ(calls, (Calls{"A", "B", "C", "B", "C"}));
    EXPECT_TRUE(a.FrameHookPaused(LateUpdateHook));
    EXPECT_EQ(t.world().ComponentsWithHook(LateUpdateHook), lates - 1);
    EXPECT_EQ(t.world().ComponentsWithHook(UpdateHook), updates) << "the other hooks stay";

    // Resumed, it runs after those already on the walk.
    a.pauseNext = false;
    a.Resume();
    calls.clear();
    t.Step();
    EXPECT_EQ(calls, (Calls{"B", "C", "A"}));

    // Pausing again and pausing twice; disabling and enabling resumes.
    b.Pause();
    b.Pause();
    calls.clear();
    t.Step();
    // The order was B, C, A. Taking B out closes the gap and the others keep their places.
    EXPECT_EQ(calls, (Calls{"C", "A"}));
    b.SetEnabled(false);
    b.SetEnabled(true);
    EXPECT_FALSE(b.FrameHookPaused(LateUpdateHook));
    calls.clear();
    t.Step();
    // Enabling puts B back at the end of the walk, not where it stood before.
    EXPECT_EQ(calls, (Calls{"C", "A", "B"}));

    // Paused while disabled: the pause holds when it is enabled again.
    c.SetEnabled(false);
    c.Pause();
    c.SetEnabled(true);
    calls.clear();
    t.Step();
    // Here the pause was set after the component was disabled, so enabling does not clear it; it
    // takes an explicit Resume, which again adds C at the end.
    EXPECT_EQ(calls, (Calls{"A", "B"}));
    c.Resume();
    calls.clear();
    t.Step();
    EXPECT_EQ(calls, (Calls{"A", "B", "C"}));
}

TEST(World, DestroyImmediateInsideTheFrameIsDeferredWithOneWarning) {
    HookLog log;
    testing::TestWorld t;
    GameObject& other = t.Create("Other");
    other.AddComponent<Probe>(log, "Other");
    Ref<GameObject> otherRef = &other;
    t.Create("Self").AddComponent<Probe>(log, "Self", ProbeActions{.onUpdate = [&](Probe& self) {
                                             if (self.IsDestroyed())
                                                 return;
                                             // Destroys the object whose hook is running.
                                             // Finishing it on the spot would free self while the
                                             // lines below still use it, so inside a frame the
                                             // call only marks it and the frame's end does the
                                             // rest.
                                             t.world().DestroyImmediate(&self.GetGameObject());
                                             t.world().DestroyImmediate(otherRef.Get());
                                             // Both still in memory: this hook goes on using itself.
                                             EXPECT_EQ(self.Label(), "Self");
                                             EXPECT_TRUE(self.IsDestroyed());
                                             EXPECT_FALSE(otherRef);
                                         }});
    t.Step();
    EXPECT_EQ(log.Count("Self.Destroy"), 1);
    EXPECT_EQ(log.Count("Other.Destroy"), 1);
    EXPECT_EQ(t.world().Find("Self"), nullptr);
    // Two calls were made, but the warning is logged once.
    EXPECT_EQ(t.log().Count(LogLevel::Warning, "DestroyImmediate was called inside a frame"), 1);
    EXPECT_EQ(t.log().Count(LogLevel::Warning, "Call Destroy instead"), 1);

    // Outside a frame it still destroys at once.
    GameObject& now = t.Create("Now");
    now.AddComponent<Probe>(log, "Now");
    t.world().DestroyImmediate(&now);
    EXPECT_EQ(log.Count("Now.Destroy"), 1);
}

TEST(World, ASequenceHandleMatchesOnlyItsOwnWorld) {
    struct Waiter : Component {
        // Never finishes by itself, so the sequence runs until it is stopped or its world goes
        // away.
        Sequence Wait() {
            for (;;)
                co_await NextFrame{};
        }
    };
    auto first = std::make_unique<testing::TestWorld>();
    Waiter& a = first->Create("A").AddComponent<Waiter>();
    SequenceHandle handle = a.StartSequence(a.Wait());
    ASSERT_TRUE(handle.IsRunning());
    // Each world hands out its first sequence slot, so both handles carry the same index. They
    // must differ in something else, or one world could stop the other's sequence.
    testing::TestWorld second; // with its own sequence in the same slot
    Waiter& b = second.Create("B").AddComponent<Waiter>();
    SequenceHandle other = b.StartSequence(b.Wait());
    EXPECT_EQ(other.index, handle.index);
    EXPECT_NE(other, handle);
    b.StopSequence(handle); // another world's handle stops nothing here
    EXPECT_TRUE(other.IsRunning());
    EXPECT_TRUE(handle.IsRunning());
    a.StopSequence(handle);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(other.IsRunning());
    // Removing the first world must not touch the second's sequence, even though both used the
    // same slot index.
    first.reset();
    EXPECT_TRUE(other.IsRunning());
}

} // namespace bl
