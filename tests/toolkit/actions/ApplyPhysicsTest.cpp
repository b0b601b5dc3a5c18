/*
 * Checks that ApplyPhysics can hold a falling body still and later give it back its gravity,
 * motion and collision detection mode, by reading the body's settings and by letting time pass.
 */
#include "toolkit/actions/ApplyPhysics.h"

#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(ApplyPhysics, DisableHoldsTheBodyAndEnableRestoresItsDetectionMode) {
    const CollisionDetectionMode modes[] = {CollisionDetectionMode::Continuous,
                                            CollisionDetectionMode::Discrete};
    // A body that began as Discrete looks the same held or restored, so the Continuous pass is the
    // one that proves the mode is remembered.
    for (CollisionDetectionMode mode : modes) {
        TestWorld w;
        GameObject& object = w.Create("Crate", {0, 2, 0});
        object.AddComponent<SphereCollider>().radius = 0.1f;
        auto& body = object.AddComponent<Rigidbody>();
        body.SetCollisionDetectionMode(mode);
        auto& physics = object.AddComponent<ApplyPhysics>();

        physics.DisablePhysics();
        EXPECT_EQ(body.GetCollisionDetectionMode(), CollisionDetectionMode::Discrete);
        EXPECT_FALSE(body.UseGravity());
        EXPECT_TRUE(body.IsKinematic());
        w.StepSeconds(0.5);
        EXPECT_FLOAT_EQ(object.GetTransform().Position().y, 2.0f) << "a held body does not fall";

        physics.EnablePhysics();
        EXPECT_EQ(body.GetCollisionDetectionMode(), mode);
        EXPECT_TRUE(body.UseGravity());
        EXPECT_FALSE(body.IsKinematic());
        w.StepSeconds(0.5);
        // Under earth gravity half a second is a fall of about 1.2 m, from 2 to about 0.8.
        EXPECT_LT(object.GetTransform().Position().y, 1.0f) << "it falls again";
    }
}
