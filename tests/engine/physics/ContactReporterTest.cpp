#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace bl;
using bl::testing::TestWorld;

namespace {

enum class Hook { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

/// Writes "Receiver phase Other" for every report its object receives.
struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    void Write(const char* phase, const Collider& other) {
        log->push_back(ObjectName() + " " + phase + " " + other.ObjectName());
    }
    void OnTriggerEnter(Collider& other) override { Write("enter", other); }
    void OnTriggerStay(Collider& other) override { Write("stay", other); }
    void OnTriggerExit(Collider& other) override { Write("exit", other); }
    void OnCollisionEnter(const Collision& c) override { Write("hit", *c.collider); }
    void OnCollisionExit(const Collision& c) override { Write("left", *c.collider); }
};

/// On its first report of one kind, destroys its own object or the other side's (deferred).
struct Destroyer : Component {
    Hook hook = Hook::TriggerEnter;
    bool destroyOther = false;
    std::vector<std::string>* log = nullptr;
    /// Outlives the destroyer, whose memory goes with its object at the end of the frame.
    bool* done = nullptr;

    void Fire(Hook reached, Collider& other) {
        if (reached != hook || *done)
            return;
        *done = true;
        GameObject& target = destroyOther ? other.GetGameObject() : GetGameObject();
        log->push_back("destroyed " + target.Name());
        GetWorld().Destroy(&target);
    }
    void OnTriggerEnter(Collider& other) override { Fire(Hook::TriggerEnter, other); }
    void OnTriggerStay(Collider& other) override { Fire(Hook::TriggerStay, other); }
    void OnTriggerExit(Collider& other) override { Fire(Hook::TriggerExit, other); }
    void OnCollisionEnter(const Collision& c) override { Fire(Hook::CollisionEnter, *c.collider); }
    void OnCollisionExit(const Collision& c) override { Fire(Hook::CollisionExit, *c.collider); }
};

bool IsTriggerHook(Hook hook) {
    return hook == Hook::TriggerEnter || hook == Hook::TriggerStay || hook == Hook::TriggerExit;
}

/// A probe sphere overlapping two boxes, Left and Right, so that every step that reports has
/// several reports after the first: trigger boxes and a kinematic probe, or solid boxes and a
/// dynamic probe without gravity.
struct TwoBoxScene {
    std::vector<std::string> log;
    TestWorld t;
    GameObject* probe = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;

    explicit TwoBoxScene(bool triggers) {
        Physics::SetGravity(t.world(), {0, 0, 0});
        left = &Box("Left", -0.6f, triggers);
        right = &Box("Right", 0.6f, triggers);
        probe = &t.Create("Probe");
        probe->AddComponent<SphereCollider>().SetRadius(0.5f);
        probe->AddComponent<Rigidbody>().SetKinematic(triggers);
    }
    GameObject& Box(const std::string& name, float x, bool trigger) {
        GameObject& object = t.Create(name, {x, 0, 0});
        auto& box = object.AddComponent<BoxCollider>();
        box.SetTrigger(trigger);
        return object;
    }
    void Record(GameObject& object) { object.AddComponent<Recorder>().log = &log; }
};

} // namespace

TEST(ContactReporter, DestroyingFromInsideAReportIsSafeAndSilencesTheDestroyed) {
    struct Case {
        Hook hook;
        bool onProbe;      // the destroyer sits on the probe, else on Left
        bool destroyOther; // it destroys the other side, else its own object
    };
    std::vector<Case> cases;
    for (Hook hook : {Hook::TriggerEnter, Hook::TriggerStay, Hook::TriggerExit, Hook::CollisionEnter,
                      Hook::CollisionExit})
        for (bool onProbe : {true, false})
            for (bool destroyOther : {false, true})
                cases.push_back({hook, onProbe, destroyOther});
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "hook " << static_cast<int>(c.hook) << (c.onProbe ? " on probe" : " on Left")
                     << (c.destroyOther ? " destroys other" : " destroys self"));
        TwoBoxScene s(IsTriggerHook(c.hook));
        GameObject& holder = c.onProbe ? *s.probe : *s.left;
        // Before the recorders, so that a destroyed holder's own recorder must be skipped too.
        bool fired = false;
        auto& destroyer = holder.AddComponent<Destroyer>();
        destroyer.hook = c.hook;
        destroyer.destroyOther = c.destroyOther;
        destroyer.log = &s.log;
        destroyer.done = &fired;
        for (GameObject* object : {s.probe, s.left, s.right})
            s.Record(*object);

        const Ref<GameObject> probe(s.probe);
        s.t.Step(2); // enter, then stay
        if (probe)   // gone when destroyed at its enter or stay
            probe->GetTransform().SetPosition({10, 0, 0});
        s.t.Step(3); // exit, then nothing

        ASSERT_TRUE(fired) << "the hook was never reached";
        const auto marker = std::find_if(s.log.begin(), s.log.end(), [](const std::string& line) {
            return line.starts_with("destroyed ");
        });
        ASSERT_NE(marker, s.log.end());
        const std::string destroyed = marker->substr(std::string("destroyed ").size());
        for (auto line = marker + 1; line != s.log.end(); ++line)
            EXPECT_FALSE(line->starts_with(destroyed + " ")) << "reported to the destroyed object: " << *line;
        EXPECT_EQ(s.t.world().Find(destroyed), nullptr);
    }
}

TEST(ContactReporter, ReportsReachEachSideOnceWhileBothLive) {
    TwoBoxScene s(true);
    for (GameObject* object : {s.probe, s.left, s.right})
        s.Record(*object);
    s.t.Step();
    std::sort(s.log.begin(), s.log.end());
    EXPECT_EQ(s.log, (std::vector<std::string>{"Left enter Probe", "Probe enter Left", "Probe enter Right",
                                               "Right enter Probe"}));
}

namespace {

/// A box asleep on a static floor inside a static trigger zone: the step reads none of their
/// contacts afresh, yet reports as if it did.
struct SleepingInZone {
    std::vector<std::string> log;
    TestWorld t;
    GameObject& floor = t.Create("Floor", {0, -0.5f, 0});
    GameObject& zone = t.Create("Zone", {0, 0.5f, 0});
    GameObject& box = t.Create("Box", {0, 0.5f, 0});
    Rigidbody* body = nullptr;

    SleepingInZone() {
        floor.AddComponent<BoxCollider>().SetSize({10, 1, 10});
        auto& volume = zone.AddComponent<BoxCollider>();
        volume.SetSize({2, 2, 2});
        volume.SetTrigger(true);
        box.AddComponent<BoxCollider>();
        body = &box.AddComponent<Rigidbody>();
        for (GameObject* object : {&floor, &zone, &box})
            object->AddComponent<Recorder>().log = &log;
    }
    bool StepUntilAsleep() {
        for (int frame = 0; frame < 8 * 72 && !body->IsSleeping(); ++frame)
            t.Step();
        return body->IsSleeping();
    }
    int Count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
};

} // namespace

TEST(ContactReporter, ABodyAtRestReportsAsIfItsContactsWereReadEveryStep) {
    SleepingInZone s;
    ASSERT_TRUE(s.StepUntilAsleep());
    EXPECT_EQ(s.Count("Box hit Floor"), 1);
    EXPECT_EQ(s.Count("Box enter Zone"), 1);

    // Asleep: the zone's overlap goes on every step, the resting contact neither ends nor begins.
    s.log.clear();
    s.t.Step(10);
    ASSERT_TRUE(s.body->IsSleeping());
    EXPECT_EQ(s.Count("Box stay Zone"), 10);
    EXPECT_EQ(s.Count("Zone stay Box"), 10);
    EXPECT_EQ(s.log.size(), 20u) << "only the zone's overlap goes on";

    // A box dropped onto the sleeper begins a contact with it, once, on both sides.
    s.log.clear();
    GameObject& drop = s.t.Create("Drop", {0, 1.6f, 0});
    drop.AddComponent<BoxCollider>();
    drop.AddComponent<Rigidbody>();
    drop.AddComponent<Recorder>().log = &s.log;
    s.t.Step(72);
    EXPECT_EQ(s.Count("Box hit Drop"), 1);
    EXPECT_EQ(s.Count("Drop hit Box"), 1);
    EXPECT_EQ(s.Count("Drop enter Zone"), 1);

    // Both asleep again, then the floor goes: each contact with it ends once and the boxes fall
    // out of the zone.
    ASSERT_TRUE(s.StepUntilAsleep());
    s.log.clear();
    s.floor.GetComponent<BoxCollider>()->SetEnabled(false);
    s.t.Step(72);
    EXPECT_EQ(s.Count("Box left Floor"), 1);
    EXPECT_EQ(s.Count("Box exit Zone"), 1);
    EXPECT_EQ(s.Count("Drop exit Zone"), 1);
    EXPECT_EQ(s.Count("Box hit Floor"), 0);
}
