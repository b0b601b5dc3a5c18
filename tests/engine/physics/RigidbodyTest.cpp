/*
 * Runs rigid bodies in small test worlds and compares the result with values worked out by hand.
 * Tests build a scene with the helpers, set the body up through setters or plain fields, advance
 * the world by fixed steps, then read back velocity, transform or a line cast. The expected
 * numbers rest on a step of 1/72 s, so 72 steps make one second. Worlds are local to a test or
 * loop pass, so no simulation state carries over.
 */
#include "engine/physics/Rigidbody.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// Has to equal the step the test world advances by, since the expected velocities and distances
// are computed from it.
constexpr float Step = 1.0f / 72.0f;

// Compares each axis on its own, so a failure shows which one is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// A static floor whose top face is at y = 0.
void AddFloor(TestWorld& t) {
    // Centred at y = -0.5 and 1 high, the box spans -1 to 0.
    t.Create("Floor", {0, -0.5f, 0}).AddComponent<BoxCollider>().size = {20, 1, 20};
}

// The collider is added before the body, and box = false gives a sphere instead. The returned
// reference belongs to a component of an object in t, so it must not be used after t is gone.
Rigidbody& AddBody(TestWorld& t, const std::string& name, const Vector3& position, bool box = true) {
    GameObject& object = t.Create(name, position);
    if (box)
        object.AddComponent<BoxCollider>();
    else
        object.AddComponent<SphereCollider>();
    return object.AddComponent<Rigidbody>();
}

} // namespace

TEST(Rigidbody, FallsAndComesToRestOnAStaticBox) {
    for (bool box : {true, false}) {
        SCOPED_TRACE(box ? "box" : "sphere");
        TestWorld t;
        AddFloor(t);
        Rigidbody& body = AddBody(t, "Body", {0, 3, 0}, box);
        t.StepSeconds(3.0);
        // Both are one metre tall, so they rest with their centre half a metre up.
        EXPECT_NEAR(body.GetTransform().Position().y, 0.5f, 0.02f);
        EXPECT_NEAR(glm::length(body.LinearVelocity()), 0.0f, 0.05f);
    }
}

TEST(Rigidbody, FreeFallFollowsTheFixedStep) {
    TestWorld t;
    Rigidbody& body = AddBody(t, "Body", {0, 10, 0});
    // 36 steps are half a second: v = -9.81 · 0.5 = -4.905 m/s, and y = 10 - 9.81 · 666 / 5184,
    // about 8.74.
    const int steps = 36;
    t.Step(steps);
    // Velocity first, then position, each step: v = g n dt, y = y0 + g dt² n (n + 1) / 2.
    EXPECT_NEAR(body.LinearVelocity().y, -9.81f * steps * Step, 1e-3f);
    EXPECT_NEAR(body.GetTransform().Position().y, 10.0f - 9.81f * Step * Step * steps * (steps + 1) / 2,
                1e-3f);
    // Taking gravity away must stop the acceleration but keep the speed already gained.
    Physics::SetGravity(t.world(), {0, 0, 0});
    const Vector3 velocity = body.LinearVelocity();
    t.Step(10);
    ExpectNear(body.LinearVelocity(), velocity, 1e-5f);
}

TEST(Rigidbody, GravityCanBeSwitchedOffThroughSetterOrField) {
    for (bool setter : {true, false}) {
        TestWorld t;
        Rigidbody& body = AddBody(t, "Body", {0, 5, 0});
        t.Step(10);
        const Vector3 velocity = body.LinearVelocity();
        // Ten steps give about -1.36 m/s. This makes sure the body was really falling, or the
        // comparison below would prove nothing.
        ASSERT_LT(velocity.y, -1.0f);
        if (setter)
            body.SetUseGravity(false);
        else
            body.useGravity = false;
        // The getter must agree with the field whichever way it was written.
        EXPECT_FALSE(body.UseGravity());
        t.Step(10);
        ExpectNear(body.LinearVelocity(), velocity, 1e-5f);
    }
}

TEST(Rigidbody, ForceModesChangeVelocityByTheExpectedAmount) {
    struct Case {
        ForceMode mode;
        float mass;
        Vector3 force;
        Vector3 before; // at once, before any step
        Vector3 after;  // after one step
    };
    const Vector3 f(4, 0, -2);
    // Force divides by mass and is spread over the step: (4, 0, -2) / 2 / 72 = (0.028, 0, -0.014).
    // Acceleration skips the mass, Impulse skips the time, and VelocityChange skips both.
    const Case cases[] = {
        {ForceMode::Force, 2, f, {0, 0, 0}, f / 2.0f * Step},
        {ForceMode::Acceleration, 2, f, {0, 0, 0}, f * Step},
        {ForceMode::Impulse, 2, f, f / 2.0f, f / 2.0f},
        {ForceMode::VelocityChange, 2, f, f, f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TestWorld t;
        Rigidbody& body = AddBody(t, "Body", {0, 0, 0});
        body.SetUseGravity(false);
        // Written to the field after the body exists, so the Force and Impulse rows also show that
        // the new mass is used by the very next AddForce.
        body.mass = c.mass;
        body.AddForce(c.force, c.mode);
        ExpectNear(body.LinearVelocity(), c.before, 1e-5f);
        t.Step();
        ExpectNear(body.LinearVelocity(), c.after, 1e-5f);
        // A force acts for one step only.
        t.Step();
        ExpectNear(body.LinearVelocity(), c.after, 1e-5f);
        // Velocity is updated before position, so both steps already move at the final velocity.
        ExpectNear(body.GetTransform().Position(), c.after * Step * 2.0f, 1e-5f);
    }
}

TEST(Rigidbody, VelocitiesSetByCodeDriveTheObject) {
    TestWorld t;
    Rigidbody& body = AddBody(t, "Body", {0, 0, 0});
    body.SetUseGravity(false);
    body.SetLinearVelocity({1, 0, 0});
    body.SetAngularVelocity({0, Pi, 0});
    // One second at 1 m/s is one metre, and at Pi radians per second it is 180 degrees.
    t.Step(72);
    ExpectNear(body.GetTransform().Position(), {1, 0, 0}, 1e-4f);
    // Half a turn about y in one second.
    EXPECT_NEAR(math::Angle(body.GetTransform().Rotation(), math::Euler(0, 180, 0)), 0.0f, 0.5f);
}

TEST(Rigidbody, KinematicBodyFollowsItsObjectAndIgnoresForces) {
    TestWorld t;
    Rigidbody& body = AddBody(t, "Body", {0, 2, 0});
    body.SetKinematic(true);
    // Would give a dynamic body 100 m/s at once; the kinematic one must stay put.
    body.AddForce({100, 0, 0}, ForceMode::VelocityChange);
    t.Step(10);
    ExpectNear(body.GetTransform().Position(), {0, 2, 0}, 1e-6f);
    EXPECT_EQ(body.LinearVelocity(), Vector3(0));
    body.GetTransform().SetPosition({3, 2, 0});
    t.Step();
    ExpectNear(body.GetTransform().Position(), {3, 2, 0}, 1e-6f);
    // The simulation sees the new place: a line cast finds it there.
    RaycastHit hit;
    // The line runs straight down at x = 3. The box is 1 m high and centred at y = 2, so its top
    // face is hit at 2.5.
    ASSERT_TRUE(Physics::Linecast(t.world(), {3, 5, 0}, {3, 0, 0}, hit));
    EXPECT_EQ(hit.collider->ObjectName(), "Body");
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);
    // Made dynamic again, it falls from where its object is.
    body.isKinematic = false;
    // Ten steps from rest drop it 9.81 · 55 / 5184, about 0.104 m, to y = 1.896, just under the
    // limit of 1.9.
    t.Step(10);
    EXPECT_LT(body.GetTransform().Position().y, 1.9f);
    EXPECT_NEAR(body.GetTransform().Position().x, 3.0f, 1e-4f);
}

TEST(Rigidbody, MakingABodyKinematicStopsIt) {
    TestWorld t;
    Rigidbody& body = AddBody(t, "Body", {0, 5, 0});
    t.Step(20);
    const float y = body.GetTransform().Position().y;
    // The body has fallen for 20 steps here, so there is real speed to clear, and it must be gone
    // before any further step.
    body.SetKinematic(true);
    EXPECT_EQ(body.LinearVelocity(), Vector3(0));
    t.Step(20);
    EXPECT_FLOAT_EQ(body.GetTransform().Position().y, y);
    body.SetKinematic(false);
    t.Step();
    EXPECT_NEAR(body.LinearVelocity().y, -9.81f * Step, 1e-4f); // starts again from rest
}

TEST(Rigidbody, MovingKinematicBodyPushesADynamicOne) {
    TestWorld t;
    Physics::SetGravity(t.world(), {0, 0, 0});
    Rigidbody& pusher = AddBody(t, "Pusher", {-2, 0, 0});
    pusher.SetKinematic(true);
    Rigidbody& ball = AddBody(t, "Ball", {0, 0, 0}, false);
    for (int i = 0; i < 72; ++i) {
        // Moves 2/72 m per step, which is 2 m/s, and ends near x = -0.03. Its front face is then
        // at about 0.47, so a ball of radius 0.5 should have its centre near 0.97; the limit of
        // 0.8 leaves room for some overlap.
        pusher.GetTransform().SetPosition({-2.0f + 2.0f * i / 72.0f, 0, 0});
        t.Step();
    }
    EXPECT_GT(ball.GetTransform().Position().x, 0.8f);
    // A ball merely shifted out of the way would have no speed, so this checks that the push
    // passes on velocity.
    EXPECT_GT(ball.LinearVelocity().x, 0.5f);
}

TEST(Rigidbody, CenterOfMassWeighsSolidCollidersByVolume) {
    TestWorld t;
    GameObject& object = t.Create("Body", {5, 0, 0});
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    ExpectNear(body.WorldCenterOfMass(), {5, 0, 0}, 1e-6f); // no colliders: the origin
    t.CreateChild(object, "Small", {0, 0, 1}).AddComponent<BoxCollider>();
    t.CreateChild(object, "Large", {0, 0, -1}).AddComponent<BoxCollider>().size = Vector3(2);
    auto& trigger = t.CreateChild(object, "Sensor", {0, 9, 0}).AddComponent<SphereCollider>();
    // Raised to y = 9 so that counting the trigger by mistake would clearly lift the centre of
    // mass.
    trigger.SetTrigger(true);
    // Volumes 1 and 8: z = (1 · 1 + 8 · −1) / 9.
    const Vector3 expected(5, 0, -7.0f / 9.0f);
    ExpectNear(body.WorldCenterOfMass(), expected, 1e-5f);
    body.SetEnabled(false); // worked out from the colliders when not simulated
    trigger.GetGameObject().GetComponent<Collider>()->SetEnabled(true);
    ExpectNear(body.WorldCenterOfMass(), expected, 1e-5f);
    body.SetEnabled(true);
    // A body moved by the simulation keeps its object where the centre of mass puts it.
    body.SetLinearVelocity({0, 1, 0});
    t.Step(72);
    // The object's origin is 7/9 m away from the centre of mass, so mixing up the two points would
    // show here as an error in z.
    ExpectNear(body.GetTransform().Position(), {5, 1, 0}, 1e-3f);
    ExpectNear(body.WorldCenterOfMass(), expected + Vector3(0, 1, 0), 1e-3f);
}

TEST(Rigidbody, ContinuousDetectionStopsAFastBodyAtAThinWall) {
    TestWorld t;
    Physics::SetGravity(t.world(), {0, 0, 0});
    // Sits at the origin, 5 cm thick along the line of flight.
    t.Create("Wall").AddComponent<BoxCollider>().size = {4, 4, 0.05f};
    GameObject& object = t.Create("Bullet", {0, 0, -2});
    object.AddComponent<SphereCollider>().radius = 0.05f;
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    EXPECT_EQ(body.GetCollisionDetectionMode(), CollisionDetectionMode::Continuous);
    // 300 m/s covers 4 m per step: a discrete test would never see the 5 cm wall.
    body.SetLinearVelocity({0, 0, 300});
    // One unchecked step would carry the sphere from z = -2 to about 2.17, past the wall, so
    // ending below zero means it was stopped.
    t.Step(10);
    EXPECT_LT(object.GetTransform().Position().z, 0.0f);
}

TEST(Rigidbody, SameInputGivesTheSameResult) {
    // Builds and runs the whole scene anew on each call, so the two results share no world.
    auto run = [] {
        TestWorld t;
        AddFloor(t);
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 6; ++i) {
            Rigidbody& body =
                AddBody(t, "Box" + std::to_string(i), {0.3f * (i % 2), 0.6f + 1.1f * i, 0.1f * i}, i % 3);
            body.GetTransform().SetLocalEulerAngles({7.0f * i, 11.0f * i, 0});
            bodies.push_back(&body);
        }
        t.StepSeconds(2.0);
        std::vector<Vector3> result;
        for (Rigidbody* body : bodies)
            result.push_back(body->GetTransform().Position());
        return result;
    };
    // Compared exactly, without a tolerance, because even a tiny difference between runs breaks
    // the rule.
    EXPECT_EQ(run(), run());
}
