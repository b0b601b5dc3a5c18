/*
 * Checks which trigger and collision reports a physics step hands out, to whom and when, and how
 * colliders and bodies join and leave the physics world. Recorder components turn the callbacks
 * into lines of text in a log that ReportScene owns; a test builds objects, steps the world and
 * compares the sorted lines with the ones it expects. Step clears the log before it steps and
 * Taken empties it after reading, so a comparison covers just the reports since the last one. The
 * final tests need no log and look at collider and body counts, a raycast and whether an object
 * falls.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// Writes every report its object receives as "Receiver phase Other" into a shared log.
struct Recorder : Component {
    // Must be set before the first report arrives, because Write uses it unchecked;
    // ReportScene::Record does so right after adding the component.
    std::vector<std::string>* log = nullptr;
    // Copies of the enter and exit collisions in order of arrival, so a test can look at contacts
    // and velocities after the callback has returned. Trigger reports leave nothing here.
    std::vector<Collision> collisions;

    // The other side is named by its collider's object, so a child collider of a compound body
    // appears under the child's name, not the body's.
    void Write(const char* phase, const Collider& other) {
        log->push_back(ObjectName() + " " + phase + " " + other.ObjectName());
    }
    void OnTriggerEnter(Collider& other) override { Write("enter", other); }
    void OnTriggerStay(Collider& other) override { Write("stay", other); }
    void OnTriggerExit(Collider& other) override { Write("exit", other); }
    // Collisions are logged as "hit" and "left" so they cannot be mistaken for trigger lines.
    // Ongoing contact is not recorded, which is why a resting body adds nothing after its first
    // hit.
    void OnCollisionEnter(const Collision& c) override {
        Write("hit", *c.collider);
        collisions.push_back(c);
    }
    void OnCollisionExit(const Collision& c) override {
        Write("left", *c.collider);
        collisions.push_back(c);
    }
};

struct ReportScene {
    // The log outlives the world: objects leaving at its end still report exits.
    std::vector<std::string> log;
    // Members are destroyed in reverse order of declaration, so this has to stay below the log for
    // the world to go first.
    TestWorld t;

    // Recorders made here all write to the one log, so a single list shows both sides of a pair.
    Recorder& Record(GameObject& object) {
        auto& recorder = object.AddComponent<Recorder>();
        recorder.log = &log;
        return recorder;
    }
    /// A static trigger box "Zone", two metres wide, at the origin.
    BoxCollider& Zone(const Vector3& position = Vector3(0)) {
        GameObject& object = t.Create("Zone", position);
        auto& box = object.AddComponent<BoxCollider>();
        box.size = Vector3(2);
        box.SetTrigger(true);
        Record(object);
        return box;
    }
    /// A kinematic sphere body, recorded.
    Rigidbody& Probe(const std::string& name, const Vector3& position) {
        // Being kinematic, the probe ignores gravity and stays where a test puts it with
        // SetPosition.
        GameObject& object = t.Create(name, position);
        object.AddComponent<SphereCollider>().radius = 0.25f;
        auto& body = object.AddComponent<Rigidbody>();
        body.SetKinematic(true);
        Record(object);
        return body;
    }
    /// The reports of the next step, sorted (the two sides of a pair come in no promised order).
    std::vector<std::string> Step(int frames = 1) {
        // Drops whatever was logged since the last read, such as exits sent directly by a call
        // between steps; use Taken for those. With several frames the lines are pooled: two frames
        // of overlap give four stay lines.
        log.clear();
        t.Step(frames);
        return Taken();
    }
    std::vector<std::string> Taken() {
        // Sorting loses the order of arrival, so a test that cares about order over time has to
        // step one frame per call.
        std::vector<std::string> result = log;
        std::sort(result.begin(), result.end());
        log.clear();
        return result;
    }
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }
};

using Lines = std::vector<std::string>;

} // namespace

// The zone spans x from -1 to 1. The probe starts clear of it, is put inside at 0.5 and then
// outside at 5, and each change is reported by the step after the move. Exact comparison also
// proves that the entering step brings no stay and the leaving step no second exit.
TEST(PhysicsSystem, TriggerEnterStayExitOverSteps) {
    ReportScene s;
    s.Zone();
    Rigidbody& probe = s.Probe("Probe", {-5, 0, 0});
    EXPECT_EQ(s.Step(), Lines{});
    probe.GetTransform().SetPosition({0.5f, 0, 0});
    EXPECT_EQ(s.Step(), (Lines{"Probe enter Zone", "Zone enter Probe"}));
    EXPECT_EQ(s.Step(), (Lines{"Probe stay Zone", "Zone stay Probe"}));
    EXPECT_EQ(s.Step(2), (Lines{"Probe stay Zone", "Probe stay Zone", "Zone stay Probe", "Zone stay Probe"}));
    probe.GetTransform().SetPosition({5, 0, 0});
    EXPECT_EQ(s.Step(), (Lines{"Probe exit Zone", "Zone exit Probe"}));
    EXPECT_EQ(s.Step(), Lines{});
}

TEST(PhysicsSystem, TriggerOverlapMeansTouching) {
    // The zone's face is at x = 1 and the probe's radius 0.25: gaps of a couple of centimetres.
    struct Case {
        float gap;
        bool overlaps;
    };
    // A gap of 0.005 puts the sphere's centre at 1.255 and its surface at 1.005, 5 mm short of the
    // face, so nothing may be reported; -0.005 puts the surface at 0.995, just inside. Counting
    // near contacts as overlap would fail the 0.005 case. Each case has its own scene, so no
    // earlier pair can influence it.
    for (const Case& c : {Case{0.02f, false}, Case{0.005f, false}, Case{-0.005f, true}, Case{-0.02f, true}}) {
        ReportScene s;
        s.Zone();
        s.Probe("Probe", {1.25f + c.gap, 0, 0});
        EXPECT_EQ(s.Step().size(), c.overlaps ? 2u : 0u) << c.gap;
    }
}

// The zone is flattened to half a metre, y from -0.25 to 0.25, and the ball drops through it from
// y = 3 under gravity.
TEST(PhysicsSystem, FallingBodyEntersOnceStaysThenLeavesOnce) {
    ReportScene s;
    s.Zone().GetTransform().SetLocalScale({1, 0.25f, 1});
    GameObject& ball = s.t.Create("Ball", {0, 3, 0});
    ball.AddComponent<SphereCollider>().radius = 0.1f;
    ball.AddComponent<Rigidbody>();
    std::vector<std::string> sequence;
    // One frame per call keeps the zone's lines in the order they happened, since Step sorts
    // within a call.
    for (int i = 0; i < 144; ++i)
        for (const std::string& line : s.Step())
            if (line.starts_with("Zone"))
                sequence.push_back(line);
    // Three lines are the least that hold an enter, a stay and an exit; with fewer, the checks
    // below would prove little.
    ASSERT_GE(sequence.size(), 3u);
    EXPECT_EQ(sequence.front(), "Zone enter Ball");
    EXPECT_EQ(sequence.back(), "Zone exit Ball");
    // Checks everything between the first and last line. Writing the bound as i + 1 < size avoids
    // the unsigned wrap that size - 1 has on an empty list.
    for (std::size_t i = 1; i + 1 < sequence.size(); ++i)
        EXPECT_EQ(sequence[i], "Zone stay Ball");
}

// A pair gives trigger reports when at least one side is a trigger and at least one side has a
// body, and a kinematic body is enough. Two kinematic solids, or a kinematic and a static one,
// report nothing even while they overlap.
TEST(PhysicsSystem, PairsNeedABody) {
    struct Case {
        const char* name;
        bool firstTrigger, firstBody, firstKinematic;
        bool secondBody, secondKinematic;
        bool reports;
    };
    // Fields in order: name, first is trigger, first has a body, first is kinematic, second has a
    // body, second is kinematic, reports expected. The second collider is solid throughout, and a
    // kinematic flag without a body has no effect.
    const Case cases[] = {
        {"static trigger, static solid", true, false, false, false, false, false},
        {"static trigger, kinematic body", true, false, false, true, true, true},
        {"kinematic trigger, static solid", true, true, true, false, false, true},
        {"kinematic trigger, kinematic body", true, true, true, true, true, true},
        {"kinematic solid, static solid", false, true, true, false, false, false},
        {"kinematic solid, kinematic solid", false, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportScene s;
        Physics::SetGravity(s.t.world(), {0, 0, 0});
        GameObject& first = s.t.Create("First");
        first.AddComponent<BoxCollider>().SetTrigger(c.firstTrigger);
        if (c.firstBody)
            first.AddComponent<Rigidbody>().SetKinematic(c.firstKinematic);
        GameObject& second = s.t.Create("Second", {0.5f, 0, 0});
        second.AddComponent<BoxCollider>();
        if (c.secondBody)
            second.AddComponent<Rigidbody>().SetKinematic(c.secondKinematic);
        s.Record(first);
        s.Record(second);
        // Both objects are recorded, so a reporting pair gives two lines, one from each side.
        EXPECT_EQ(s.Step().size(), c.reports ? 2u : 0u);
    }
}

// A report about a child collider goes to the child's object and also to the object that holds the
// body, while the zone is told of the collider alone.
TEST(PhysicsSystem, ReportsReachTheBodyObjectOfAChildCollider) {
    ReportScene s;
    s.Zone();
    GameObject& body = s.t.Create("Body", {-5, 0, 0});
    body.AddComponent<Rigidbody>().SetKinematic(true);
    s.Record(body);
    GameObject& part = s.t.CreateChild(body, "Part", {0, 0.5f, 0});
    part.AddComponent<SphereCollider>().radius = 0.25f;
    s.Record(part);
    // A collider on the body's own object is reported to that object once.
    GameObject& whole = s.t.Create("Whole", {-5, 0, 0});
    whole.AddComponent<SphereCollider>().radius = 0.25f;
    whole.AddComponent<Rigidbody>().SetKinematic(true);
    s.Record(whole);
    // Settles both bodies away from the zone first, so the enters below come from the move.
    s.Step();
    body.GetTransform().SetPosition({0, 0, 0});
    // Half a metre below the origin, a metre away from Part, so the two spheres touch the zone but
    // not each other.
    whole.GetTransform().SetPosition({0, -0.5f, 0});
    // Part's entry is heard by Part and by Body, which has no collider of its own; Whole holds
    // both collider and body and hears its entry once. The zone gets one line per collider, and
    // none naming Body.
    EXPECT_EQ(s.Step(), (Lines{"Body enter Zone", "Part enter Zone", "Whole enter Zone", "Zone enter Part",
                               "Zone enter Whole"}));
}

TEST(PhysicsSystem, ExitWhenAColliderStopsTakingPart) {
    struct Case {
        const char* name;
        // Gets the probe, the child that carries the collider; the cases that act on the body's
        // object reach it through the probe's parent.
        std::function<void(TestWorld&, GameObject& probe)> stop;
        bool atOnce;     // the exit comes out of the call itself
        bool probeHears; // the probe's own object hears it too
    };
    // Disabling or deactivating sends the exit from within the call, while Destroy puts it off to
    // the next step. The probe hears its own exit only where its object stays alive and active,
    // that is when just the collider goes; the zone hears it in every case.
    const Case cases[] = {
        {"collider disabled",
         [](TestWorld&, GameObject& p) { p.GetComponent<Collider>()->SetEnabled(false); }, true, true},
        {"collider destroyed",
         [](TestWorld& t, GameObject& p) { t.world().Destroy(p.GetComponent<Collider>()); }, false, true},
        {"object deactivated", [](TestWorld&, GameObject& p) { p.SetActive(false); }, true, false},
        {"parent deactivated",
         [](TestWorld&, GameObject& p) { p.GetTransform().Parent()->GetGameObject().SetActive(false); }, true,
         false},
        {"object destroyed", [](TestWorld& t, GameObject& p) { t.world().Destroy(&p); }, false, false},
        {"body destroyed along with its object",
         [](TestWorld& t, GameObject& p) { t.world().Destroy(&p.GetTransform().Parent()->GetGameObject()); },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportScene s;
        s.Zone();
        // The body sits on the parent, so the probe or its collider can go while the body remains.
        GameObject& holder = s.t.Create("Holder", {0, 0, 0});
        holder.AddComponent<Rigidbody>().SetKinematic(true);
        GameObject& probe = s.t.CreateChild(holder, "Probe");
        probe.AddComponent<SphereCollider>().radius = 0.25f;
        s.Record(probe);
        ASSERT_EQ(s.Step(), (Lines{"Probe enter Zone", "Zone enter Probe"}));
        c.stop(s.t, probe);
        Lines expected =
            c.probeHears ? Lines{"Probe exit Zone", "Zone exit Probe"} : Lines{"Zone exit Probe"};
        if (c.atOnce) {
            // Taken reads the log without stepping, which proves that the exit came from the call
            // itself. The three steps after it show that the exit is not sent again.
            EXPECT_EQ(s.Taken(), expected);
            EXPECT_EQ(s.Step(3), Lines{});
        } else {
            // The destruction is carried out during this step, so the exit appears here and then
            // never again.
            EXPECT_EQ(s.Step(), expected);
            EXPECT_EQ(s.Step(3), Lines{});
        }
    }
}

TEST(PhysicsSystem, RemovingTheBodyLeavesItsCollidersStatic) {
    ReportScene s;
    s.Zone();
    Rigidbody& probe = s.Probe("Probe", {0, 0, 0});
    ASSERT_EQ(s.Step(), (Lines{"Probe enter Zone", "Zone enter Probe"}));
    s.t.world().Destroy(&probe);
    // Two static colliders have nothing to report: the pair ends at the next step.
    EXPECT_EQ(s.Step(), (Lines{"Probe exit Zone", "Zone exit Probe"}));
    EXPECT_EQ(s.Step(), Lines{});
    // Destroying the Rigidbody component takes away the body alone; the zone's box and the probe's
    // sphere both stay registered.
    EXPECT_EQ(s.t.world().System<PhysicsSystem>().ColliderCount(), 2);
    EXPECT_EQ(s.t.world().System<PhysicsSystem>().BodyCount(), 0);
}

// The floor's top is at y = 0 and the ball drops onto it from y = 1, so the expected contact
// height and normal are known.
TEST(PhysicsSystem, CollisionReportsCarryTheOtherSide) {
    ReportScene s;
    GameObject& floor = s.t.Create("Floor", {0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {10, 1, 10};
    Recorder& floorLog = s.Record(floor);
    GameObject& ball = s.t.Create("Ball", {0, 1, 0});
    auto& ballCollider = ball.AddComponent<SphereCollider>();
    Rigidbody& body = ball.AddComponent<Rigidbody>();
    Recorder& ballLog = s.Record(ball);
    // Steps the world directly, because the scene's own Step would clear the log each time and a
    // repeated hit would go unnoticed.
    for (int i = 0; i < 144; ++i)
        s.t.Step();
    // One enter each while it lands and rests; nothing more.
    EXPECT_EQ(s.Taken(), (Lines{"Ball hit Floor", "Floor hit Ball"}));
    ASSERT_EQ(ballLog.collisions.size(), 1u);
    ASSERT_EQ(floorLog.collisions.size(), 1u);
    const Collision& onBall = ballLog.collisions[0];
    EXPECT_EQ(onBall.collider, floor.GetComponent<Collider>());
    EXPECT_EQ(onBall.gameObject, &floor);
    // The floor has no body, so there is none to report; the floor's own report below does carry
    // the ball's.
    EXPECT_EQ(onBall.rigidbody, nullptr);
    // The receiver's velocity relative to the other side: the falling ball sees a negative y, and
    // the floor, below, sees the same motion with the sign turned.
    EXPECT_LT(onBall.relativeVelocity.y, -1.0f);
    // Without this an empty contact list would pass the loop below unchecked.
    ASSERT_FALSE(onBall.contacts.empty());
    for (const ContactPoint& contact : onBall.contacts) {
        EXPECT_NEAR(contact.normal.y, 1.0f, 1e-3f); // from the floor towards the ball
        EXPECT_NEAR(contact.point.y, 0.0f, 0.05f);
        EXPECT_EQ(contact.thisCollider, &ballCollider);
        EXPECT_EQ(contact.otherCollider, floor.GetComponent<Collider>());
    }
    const Collision& onFloor = floorLog.collisions[0];
    EXPECT_EQ(onFloor.rigidbody, &body);
    EXPECT_EQ(onFloor.collider, &ballCollider);
    EXPECT_GT(onFloor.relativeVelocity.y, 1.0f);
    ASSERT_FALSE(onFloor.contacts.empty());
    // The normal points from the other side towards the receiver, so it is up for the ball and
    // down for the floor.
    EXPECT_NEAR(onFloor.contacts[0].normal.y, -1.0f, 1e-3f);

    // Throws the ball upwards so that the pair separates within the next ten steps.
    body.SetLinearVelocity({0, 6, 0});
    s.t.Step(10);
    EXPECT_EQ(s.Taken(), (Lines{"Ball left Floor", "Floor left Ball"}));
    // The last entry is the exit, which has no touching points left to carry.
    EXPECT_TRUE(ballLog.collisions.back().contacts.empty());
}

// The pedestal stands only under Left, at x = -1 with its top at y = 0; the parts' undersides
// start at 0.2. Right, at x = 1, falls beside it and must stay out of the reports.
TEST(PhysicsSystem, ContactsNameThePartOfACompoundBodyThatTouched) {
    ReportScene s;
    GameObject& pedestal = s.t.Create("Pedestal", {-1, -0.5f, 0});
    pedestal.AddComponent<BoxCollider>();
    Recorder& pedestalLog = s.Record(pedestal);
    GameObject& body = s.t.Create("Body", {0, 0.7f, 0});
    body.AddComponent<Rigidbody>();
    s.Record(body);
    for (const char* name : {"Left", "Right"}) {
        GameObject& part = s.t.CreateChild(body, name, {name[0] == 'L' ? -1.0f : 1.0f, 0, 0});
        part.AddComponent<BoxCollider>();
        s.Record(part);
    }
    // Stops at the first hit, before the one-sided support can tip the body into further contacts;
    // the limit of 30 ends the loop if nothing ever touches.
    for (int i = 0; i < 30 && pedestalLog.collisions.empty(); ++i)
        s.t.Step();
    ASSERT_EQ(pedestalLog.collisions.size(), 1u);
    EXPECT_EQ(pedestalLog.collisions[0].collider->ObjectName(), "Left");
    // Body hears the hit for its child, and the pedestal's line names Left rather than Body. Right
    // is recorded too, so a wrong part would show up here.
    EXPECT_EQ(s.Taken(), (Lines{"Body hit Pedestal", "Left hit Pedestal", "Pedestal hit Left"}));
}

namespace {

/// Destroys the other side's object on entering, and disables its own collider on the second stay.
struct Vandal : Component {
    int stays = 0;
    // Runs while the step is still handing out reports, so the system has to get through the
    // remaining pairs with one object already marked for destruction.
    void OnTriggerEnter(Collider& other) override { GetWorld().Destroy(&other.GetGameObject()); }
};

} // namespace

TEST(PhysicsSystem, HooksMayDestroyWhatTheyAreToldAbout) {
    ReportScene s;
    BoxCollider& zone = s.Zone();
    zone.GetGameObject().AddComponent<Vandal>();
    s.Probe("First", {0.2f, 0, 0});
    s.Probe("Second", {-0.2f, 0, 0});
    // The first enter destroys First; Second still hears its own enter; at the end of the frame
    // the destroyed probe leaves with an exit to the zone.
    const Lines first = s.Step();
    // Only the zone's lines are counted, one enter and one exit per probe; what the probes
    // themselves hear on the way out is left open.
    EXPECT_EQ(std::count(first.begin(), first.end(), "Zone enter First"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "Zone exit First"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "Zone enter Second"), 1);
    EXPECT_EQ(std::count(first.begin(), first.end(), "Zone exit Second"), 1);
    EXPECT_EQ(s.Step(), Lines{});
    // Both probes are gone and the zone's box is the one collider left.
    EXPECT_EQ(s.t.world().System<PhysicsSystem>().ColliderCount(), 1);
}

// Registration follows the enabled state and the object's activity at once, without a step:
// components added to an inactive object are not counted until it is activated, and a disabled
// body leaves its collider registered. DestroyImmediate likewise takes effect within the call.
TEST(PhysicsSystem, RegistersWhatIsEnabledOnActiveObjects) {
    TestWorld t;
    PhysicsSystem& physics = t.world().System<PhysicsSystem>();
    GameObject& object = t.Create("Object");
    object.SetActive(false);
    object.AddComponent<BoxCollider>();
    object.AddComponent<Rigidbody>();
    EXPECT_EQ(physics.ColliderCount(), 0);
    EXPECT_EQ(physics.BodyCount(), 0);
    object.SetActive(true);
    EXPECT_EQ(physics.ColliderCount(), 1);
    EXPECT_EQ(physics.BodyCount(), 1);
    object.GetComponent<Rigidbody>()->SetEnabled(false);
    EXPECT_EQ(physics.BodyCount(), 0);
    EXPECT_EQ(physics.ColliderCount(), 1);
    t.world().DestroyImmediate(&object);
    EXPECT_EQ(physics.ColliderCount(), 0);
}

namespace {

/// When enabled, disables a component of its object (as a hook between a collider and its body
/// might).
struct Disabler : Component {
    // Must be set before the object is activated: OnEnable calls it unchecked, and calling an
    // empty std::function throws.
    std::function<Component*(GameObject&)> pick;
    void OnEnable() override { pick(GetGameObject())->SetEnabled(false); }
};

} // namespace

// A scene file lists an item's collider before its rigid body: the collider waits for the body
// rather than passing through Bullet as a static volume, and still ends where it belongs.
TEST(PhysicsSystem, AColliderEnabledBeforeItsBodyEndsInTheRoleItHadBefore) {
    enum class Role { PartOfTheBody, Static, Gone };
    struct Case {
        const char* name;
        // Which component the disabler between the collider and the body turns off (none: no disabler).
        std::function<Component*(GameObject&)> disable;
        bool bodyAlreadyThere; // another body touches the place first
        Role role;
    };
    // The body joins and owns the collider, or is disabled by a hook so the collider becomes
    // static, or the hook disables the collider so that nothing is left for queries to find.
    const Case cases[] = {
        {"the body comes", nullptr, false, Role::PartOfTheBody},
        {"the body comes where another body is", nullptr, true, Role::PartOfTheBody},
        {"a hook disables the body", [](GameObject& o) -> Component* { return o.GetComponent<Rigidbody>(); },
         false, Role::Static},
        {"a hook disables the collider", [](GameObject& o) -> Component* { return o.GetComponent<BoxCollider>(); },
         false, Role::Gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t;
        PhysicsSystem& physics = t.world().System<PhysicsSystem>();
        Physics::SetGravity(t.world(), {0, -9.81f, 0});
        if (c.bodyAlreadyThere) {
            GameObject& other = t.Create("Other", {0.5f, 0, 0});
            // The sphere covers x from 0 to 1 and so overlaps the item at the origin before the
            // item is activated.
            other.AddComponent<SphereCollider>().SetRadius(0.5f);
            other.AddComponent<Rigidbody>().SetKinematic(true);
        }
        GameObject& item = t.Create("Item");
        // Built while inactive, so that SetActive below enables the components together in their
        // order: collider, disabler, body. The disabler thus runs after the collider is enabled
        // and before the body is.
        item.SetActive(false);
        auto& collider = item.AddComponent<BoxCollider>();
        if (c.disable)
            item.AddComponent<Disabler>().pick = c.disable;
        auto& body = item.AddComponent<Rigidbody>();
        item.SetActive(true);

        RaycastHit hit;
        // Asked before any step, so the collider must already be visible to queries in its final
        // role.
        const bool seen = Physics::Raycast(t.world(), {0, 5, 0}, {0, -1, 0}, hit, 10.0f);
        EXPECT_EQ(seen && hit.collider == &collider, c.role != Role::Gone) << "a query from above";
        // A static collider and an unregistered one both belong to no body, hence the null for two
        // of the roles.
        EXPECT_EQ(physics.BodyOf(collider), c.role == Role::PartOfTheBody ? &body : nullptr);
        t.Step(10);
        // Where the hook disabled the collider, the body is still enabled and falls without it.
        // Only the static case has no active body, so its height must be exactly unchanged.
        const float y = item.GetTransform().Position().y;
        if (c.role == Role::Static)
            EXPECT_EQ(y, 0.0f) << "a static collider stays";
        else
            EXPECT_LT(y, -0.05f) << "the body falls (with its collider, if it has one)";
        EXPECT_EQ(physics.ColliderCount(), (c.role == Role::Gone ? 0 : 1) + (c.bodyAlreadyThere ? 1 : 0));
    }
}
