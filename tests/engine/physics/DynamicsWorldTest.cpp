// Parked bodies (asleep among only resting things, out of the step's walks) must step exactly as
// they would unparked: the same world is run with parking and without, and every body's pose
// compared bit for bit after each frame, before and after something wakes them.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// A floor with a stack of three boxes, a box on a plinth, a ball and a kinematic hand, left to
/// settle for five seconds.
struct RestingRoom {
    TestWorld t;
    std::vector<Rigidbody*> bodies;
    Rigidbody* stackTop = nullptr;
    Rigidbody* stackMiddle = nullptr;
    Rigidbody* perched = nullptr;
    Rigidbody* ball = nullptr;
    Rigidbody* hand = nullptr;
    BoxCollider* plinth = nullptr;

    explicit RestingRoom(bool parking) {
        physics().SetParking(parking);
        t.Create("Floor", {0, -0.1f, 0}).AddComponent<BoxCollider>().size = {10, 0.2f, 10};
        plinth = &t.Create("Plinth", {1.5f, 0.2f, 0}).AddComponent<BoxCollider>();
        plinth->size = {0.4f, 0.4f, 0.4f};
        for (int level = 0; level < 3; ++level)
            stackTop =
                &Box("Stack " + std::to_string(level), {0, 0.1f + 0.2f * static_cast<float>(level), 0});
        stackMiddle = bodies[1];
        perched = &Box("Perched", {1.5f, 0.5f, 0});
        GameObject& ballObject = t.Create("Ball", {-2, 0.1f, 0});
        ballObject.AddComponent<SphereCollider>().radius = 0.1f;
        ball = &ballObject.AddComponent<Rigidbody>();
        bodies.push_back(ball);
        GameObject& handObject = t.Create("Hand", {3, 2, 0});
        handObject.AddComponent<SphereCollider>().radius = 0.05f;
        hand = &handObject.AddComponent<Rigidbody>();
        hand->SetKinematic(true);
        bodies.push_back(hand);
        t.Step(360);
    }
    Rigidbody& Box(const std::string& name, const Vector3& position) {
        GameObject& object = t.Create(name, position);
        object.AddComponent<BoxCollider>().size = Vector3(0.2f);
        Rigidbody& body = object.AddComponent<Rigidbody>();
        bodies.push_back(&body);
        return body;
    }
    PhysicsSystem& physics() { return t.world().System<PhysicsSystem>(); }
};

struct Disturbance {
    const char* name;
    /// Done once after the settling; `moved` is the body that must then leave its place (none:
    /// nothing need move).
    std::function<void(RestingRoom&)> start;
    /// Done before each frame after it (may be empty).
    std::function<void(RestingRoom&, int frame)> perFrame;
    Rigidbody* RestingRoom::*moved;
};

TEST(DynamicsWorld, ParkedBodiesStepExactlyAsUnparkedOnesAndWakeWhenDisturbed) {
    const Disturbance cases[] = {
        {"a ball thrown at the stack",
         [](RestingRoom& r) {
             r.ball->SetLinearVelocity({8, 1, 0});
         },
         nullptr, &RestingRoom::stackTop},
        {"the plinth under a box goes", [](RestingRoom& r) { r.plinth->SetEnabled(false); }, nullptr,
         &RestingRoom::perched},
        {"a force on a box",
         [](RestingRoom& r) {
             r.perched->AddForce({40, 10, 0});
         },
         nullptr, &RestingRoom::perched},
        {"a kinematic hand sweeps through the stack", nullptr,
         [](RestingRoom& r, int frame) {
             r.hand->GetTransform().SetPosition({3.0f - 0.05f * static_cast<float>(frame), 0.45f, 0});
         },
         &RestingRoom::stackTop},
        {"a plain write makes the stack's middle weightless and light",
         [](RestingRoom& r) {
             r.stackMiddle->useGravity = false;
             r.stackMiddle->mass = 0.01f;
             r.stackTop->AddForce({0, 400, 0});
         },
         nullptr, &RestingRoom::stackTop},
        {"the stack's bottom is pulled out",
         [](RestingRoom& r) {
             r.bodies[0]->SetLinearVelocity({3, 0, 0});
         },
         nullptr, &RestingRoom::stackTop},
        // Removing a body wakes nothing (as Bullet's removal): the rest stays parked and as it was.
        {"the stack's middle is destroyed",
         [](RestingRoom& r) {
             r.t.world().Destroy(&r.stackMiddle->GetGameObject());
             std::erase(r.bodies, r.stackMiddle);
         },
         nullptr, nullptr},
    };
    for (const Disturbance& c : cases) {
        SCOPED_TRACE(c.name);
        RestingRoom parked(true), plain(false);
        // Everything dynamic sleeps; with parking it has left the walks.
        EXPECT_EQ(parked.physics().ParkedBodyCount(), 5);
        EXPECT_EQ(plain.physics().ParkedBodyCount(), 0);
        Rigidbody* moved = c.moved ? parked.*c.moved : nullptr;
        const Vector3 rest = moved ? moved->GetTransform().Position() : Vector3(0.0f);
        float farthest = 0.0f;
        if (c.start) {
            c.start(parked);
            c.start(plain);
        }
        for (int frame = 0; frame < 240; ++frame) {
            if (c.perFrame) {
                c.perFrame(parked, frame);
                c.perFrame(plain, frame);
            }
            parked.t.Step();
            plain.t.Step();
            if (moved)
                farthest = std::max(farthest, glm::length(moved->GetTransform().Position() - rest));
            for (std::size_t i = 0; i < parked.bodies.size(); ++i) {
                const Transform& a = parked.bodies[i]->GetTransform();
                const Transform& b = plain.bodies[i]->GetTransform();
                ASSERT_EQ(a.Position(), b.Position())
                    << parked.bodies[i]->ObjectName() << " at frame " << frame;
                ASSERT_EQ(a.Rotation(), b.Rotation())
                    << parked.bodies[i]->ObjectName() << " at frame " << frame;
                ASSERT_EQ(parked.bodies[i]->IsSleeping(), plain.bodies[i]->IsSleeping());
            }
        }
        if (moved)
            EXPECT_GT(farthest, 0.05f);
    }
}

} // namespace
