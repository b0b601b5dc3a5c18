/*
 * Moves a rigid body by requested velocities along the axes of another transform. A request is a
 * factor multiplied by speed; it stays in force and is written to the body again at each step, so
 * the test sets it once, steps, and compares velocity and distance.
 */
#include "toolkit/actions/MoveWithVelocity.h"

#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(MoveWithVelocity, HoldsTheRequestedVelocityAlongTheOriginsAxesEveryStep) {
    TestWorld w;
    GameObject& axes = w.Create("Axes");
    axes.GetTransform().SetRotation(math::Euler(0, 90, 0)); // forward is world +x
    // If the scale were applied too, the forward velocity would be 3 m/s instead of 1.
    axes.GetTransform().SetLocalScale(Vector3(3.0f));
    GameObject& cart = w.Create("Cart");
    cart.AddComponent<SphereCollider>().radius = 0.1f;
    auto& body = cart.AddComponent<Rigidbody>();
    // Gravity would add its own pull within each step, after the velocity was set.
    body.useGravity = false;
    auto& move = cart.AddComponent<MoveWithVelocity>();
    move.speed = 2.0f;
    move.origin = &axes.GetTransform();

    move.SetForwardVelocity(0.5f);
    w.StepSeconds(1.0);
    EXPECT_NEAR(body.LinearVelocity().x, 1.0f, 1e-3f) << "0.5 × speed 2, the origin's scale left out";
    EXPECT_NEAR(body.LinearVelocity().y, 0.0f, 1e-3f);
    // 1 m/s for one second. The tolerance of 3 cm leaves room for about two steps of 1/72 s.
    EXPECT_NEAR(cart.GetTransform().Position().x, 1.0f, 0.03f);

    // The forward request still stands, and 0.25 × speed 2 adds 0.5 m/s upwards.
    body.SetLinearVelocity({0, 0, 5});
    move.SetUpVelocity(0.25f);
    w.Step(2);
    EXPECT_NEAR(body.LinearVelocity().z, 0.0f, 1e-3f) << "a push from outside is overruled at the next step";
    EXPECT_NEAR(body.LinearVelocity().y, 0.5f, 1e-3f);
    // A request of zero actively brakes the body; it does not leave it coasting.
    move.SetForwardVelocity(0.0f);
    move.SetUpVelocity(0.0f);
    w.Step(2);
    EXPECT_NEAR(glm::length(body.LinearVelocity()), 0.0f, 1e-3f);
}
