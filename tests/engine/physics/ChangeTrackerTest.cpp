/*
 * Checks that the physics world keeps up with changes to transforms and colliders, and that
 * sleeping bodies are left alone until something disturbs them. Most tests change a small scene
 * and query it at once, with no step between, so the query itself must take the change in. Plain
 * writes to a collider's fields follow a looser rule and may wait for the next step. The sleep
 * tests first step a box until it rests on a floor, then watch its transform and sleep state.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// A unit box "Target" under a parent "Holder", both at the origin, and a line cast along x at
/// a chosen height and depth that tells whether (and where) it is hit.
struct TargetScene {
    // Must stay the first member: members are initialised in the order they are declared, and the
    // ones below are created through it.
    TestWorld t;
    GameObject& holder = t.Create("Holder");
    GameObject& target = t.CreateChild(holder, "Target");
    BoxCollider& box = target.AddComponent<BoxCollider>();

    TargetScene() { t.Step(); }
    /// Distance from x = -5 to the first solid hit along y = height, z = 0; -1 for none.
    float CastAt(float height) {
        RaycastHit hit;
        // The unit box at the origin has its near face at x = -0.5, so an undisturbed cast from x
        // = -5 gives 4.5. A real distance is not negative, which leaves -1 free to mean no hit.
        return Physics::Linecast(t.world(), {-5, height, 0}, {5, height, 0}, hit) ? hit.distance : -1.0f;
    }
};

} // namespace

TEST(ChangeTracker, QueriesSeeChangesWithoutAnyExplicitSync) {
    struct Case {
        const char* name;
        std::function<void(TargetScene&)> change;
        float height;   // where the cast runs after the change
        float distance; // -1: no hit
    };
    const Case cases[] = {
        {"collider moved",
         [](TargetScene& s) {
             s.target.GetTransform().SetPosition({0, 3, 0});
         },
         3, 4.5f},
        {"parent moved",
         [](TargetScene& s) {
             s.holder.GetTransform().SetLocalPosition({0, 3, 0});
         },
         3, 4.5f},
        {"parent turned and scaled",
         [](TargetScene& s) {
             // The offset of 2 is doubled by the parent's scale and turned onto +x, so the centre
             // lands at x = 4. The box also doubles, to a half width of 1, so its near face is at
             // x = 3, which is 8 from the start of the cast.
             s.target.GetTransform().SetLocalPosition({0, 0, 2});
             s.holder.GetTransform().SetLocalEulerAngles({0, 90, 0}); // local +z turns to +x
             s.holder.GetTransform().SetLocalScale({2, 2, 2});
         },
         0, 8.0f},
        {"size set",
         [](TargetScene& s) {
             // A width of 3 puts the near face at x = -1.5, hence 3.5.
             s.box.SetSize({3, 1, 1});
         },
         0, 3.5f},
        {"center set",
         [](TargetScene& s) {
             s.box.SetCenter({1, 0, 0});
         },
         0, 5.5f},
        {"made a trigger", [](TargetScene& s) { s.box.SetTrigger(true); }, 0, -1},
        {"disabled", [](TargetScene& s) { s.box.SetEnabled(false); }, 0, -1},
        {"object deactivated", [](TargetScene& s) { s.target.SetActive(false); }, 0, -1},
        {"trigger made solid again",
         [](TargetScene& s) {
             s.box.SetTrigger(true);
             // Casting between the two writes makes the trigger state take effect, so going back
             // to solid has to be noticed as a change of its own. A failed ASSERT leaves only this
             // lambda; the loop below still runs its own checks.
             ASSERT_EQ(s.CastAt(0), -1.0f);
             s.box.SetTrigger(false);
         },
         0, 4.5f},
        {"re-enabled elsewhere",
         [](TargetScene& s) {
             s.box.SetEnabled(false);
             // Moved while disabled, so the box must come back at the new height and not where it
             // was switched off.
             s.target.GetTransform().SetPosition({0, -2, 0});
             s.box.SetEnabled(true);
         },
         -2, 4.5f},
        {"moved twice, read between",
         [](TargetScene& s) {
             s.holder.GetTransform().SetPosition({0, 3, 0});
             // This cast takes in the first move, so the second one must mark the box as changed
             // all over again.
             ASSERT_NEAR(s.CastAt(3), 4.5f, 1e-4f);
             s.holder.GetTransform().SetPosition({0, 6, 0});
         },
         6, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetScene s;
        // Shows that the cast hits before the change, so a later miss or new distance comes from
        // the change itself.
        ASSERT_NEAR(s.CastAt(0), 4.5f, 1e-4f);
        c.change(s);
        const float distance = s.CastAt(c.height);
        if (c.distance < 0.0f) {
            EXPECT_EQ(distance, -1.0f);
        } else {
            EXPECT_NEAR(distance, c.distance, 1e-4f);
        }
        // Cases cast at height 0 either keep the box on that line or expect no hit there already,
        // so only the others need to check that the starting place is empty.
        if (c.height != 0.0f) {
            EXPECT_EQ(s.CastAt(0), -1.0f) << "the old place still answers";
        }
    }
}

TEST(ChangeTracker, OverlapsFollowAMovedParentAtOnce) {
    TargetScene s;
    std::vector<Collider*> found;
    // No step follows the move: the first overlap must already miss the box at the origin, and the
    // second must find it at x = 20.
    s.holder.GetTransform().SetPosition({20, 0, 0});
    EXPECT_TRUE(Physics::OverlapSphere(s.t.world(), {0, 0, 0}, 0.25f).empty());
    found = Physics::OverlapSphere(s.t.world(), {20, 0, 0}, 0.25f);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &s.box);
}

TEST(ChangeTracker, PlainFieldWritesAreSeenAfterAddingAndAtTheNextStep) {
    TestWorld t;
    auto& box = t.Create("Box").AddComponent<BoxCollider>();
    box.size = {4, 1, 1}; // written right after adding, before any step
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast(t.world(), {-5, 0, 0}, {5, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    t.Step();
    box.size = {2, 1, 1}; // a later plain write waits for the step
    t.Step();
    ASSERT_TRUE(Physics::Linecast(t.world(), {-5, 0, 0}, {5, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    // A write taken along by a move, then undone: the next step sees the fields as they are now,
    // not as the step before saw them.
    box.size = {6, 1, 1};
    // The tiny move makes the next cast read the box again, plain size included: 6 wide puts the
    // near face at x = -3, hence 2.
    box.GetTransform().SetPosition({0, 0, 0.001f});
    ASSERT_TRUE(Physics::Linecast(t.world(), {-5, 0, 0}, {5, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-4f);
    // This is the size the last step saw. Comparing only with that step would find no difference
    // and leave the 6 wide box in place, giving 2 below where 4 is expected.
    box.size = {2, 1, 1};
    t.Step();
    ASSERT_TRUE(Physics::Linecast(t.world(), {-5, 0, 0}, {5, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
}

namespace {

/// A dynamic box dropped onto a static floor, stepped until it sleeps.
struct RestingBox {
    TestWorld t;
    GameObject& floor = t.Create("Floor", {0, -0.5f, 0});
    // The floor's top is at y = 0, so the unit box starts 0.1 above it and comes to rest with its
    // centre near 0.5.
    GameObject& box = t.Create("Box", {0, 0.6f, 0});
    Rigidbody* body = nullptr;

    RestingBox() {
        floor.AddComponent<BoxCollider>().SetSize({10, 1, 10});
        box.AddComponent<BoxCollider>();
        body = &box.AddComponent<Rigidbody>();
    }
    /// Steps at most `seconds`; true once the body sleeps.
    bool StepUntilAsleep(float seconds = 8.0f) {
        // Counts 72 frames to the second, so the default of 8 seconds allows at most 576 steps.
        for (int frame = 0; frame < static_cast<int>(seconds * 72.0f); ++frame) {
            t.Step();
            if (body->IsSleeping())
                return true;
        }
        return false;
    }
};

} // namespace

TEST(ChangeTracker, ASleepingBodyIsNotWrittenBackAndAWokenOneIs) {
    RestingBox r;
    ASSERT_FALSE(r.body->IsSleeping());
    ASSERT_TRUE(r.StepUntilAsleep());
    EXPECT_NEAR(r.box.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_EQ(r.body->LinearVelocity(), Vector3(0.0f));

    // The version shows any write to the transform, even one that stores the same position again,
    // which comparing positions would miss.
    const std::uint64_t asleep = r.box.GetTransform().ChangeVersion();
    r.t.Step(10);
    EXPECT_TRUE(r.body->IsSleeping());
    EXPECT_EQ(r.box.GetTransform().ChangeVersion(), asleep) << "a sleeping body's object was written";

    r.body->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    // The force has to wake the body at once, before any step runs.
    EXPECT_FALSE(r.body->IsSleeping());
    r.t.Step();
    EXPECT_GT(r.box.GetTransform().ChangeVersion(), asleep);
    EXPECT_GT(r.box.GetTransform().Position().y, 0.5f);
}

TEST(ChangeTracker, SleepingBodiesWakeWhenSomethingChangesAroundThem) {
    struct Case {
        const char* name;
        std::function<void(RestingBox&)> change;
    };
    const Case cases[] = {
        {"its object moved",
         [](RestingBox& r) {
             r.box.GetTransform().SetPosition({0, 2, 0});
         }},
        {"the floor moved away",
         [](RestingBox& r) {
             r.floor.GetTransform().SetPosition({0, -5, 0});
         }},
        {"the floor disabled", [](RestingBox& r) { r.floor.GetComponent<Collider>()->SetEnabled(false); }},
        {"the floor destroyed", [](RestingBox& r) { r.t.world().Destroy(&r.floor); }},
        {"woken up", [](RestingBox& r) { r.body->WakeUp(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestingBox r;
        ASSERT_TRUE(r.StepUntilAsleep());
        // Measured, not assumed to be 0.5, because the settled height may be slightly off.
        const float restingHeight = r.box.GetTransform().Position().y;
        c.change(r);
        r.t.Step(20);
        // The names are plain char pointers, so one side is made a std::string to compare the text
        // and not the addresses.
        if (std::string(c.name) == "woken up") {
            // Nothing moved under it: it settles again where it was.
            EXPECT_NEAR(r.box.GetTransform().Position().y, restingHeight, 0.02f);
            continue;
        }
        EXPECT_FALSE(r.body->IsSleeping());
        // The moved box starts its fall from y = 2, so it is held against that height; in the
        // other cases the box must drop more than 0.1 below where it rested.
        EXPECT_LT(r.box.GetTransform().Position().y,
                  c.name == std::string("its object moved") ? 2.0f : restingHeight - 0.1f)
            << "it did not fall";
    }
}
