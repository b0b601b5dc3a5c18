/*
 * Steps a world to just before and just after the lifetime and checks that the object and its
 * child are gone.
 */
#include "toolkit/actions/DestroyObject.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(DestroyObject, DestroysItsObjectLifeTimeSecondsAfterStart) {
    TestWorld w;
    GameObject& ball = w.Create("Ball");
    GameObject& child = w.CreateChild(ball, "Shine");
    auto& destroy = ball.AddComponent<DestroyObject>();
    destroy.lifeTime = 0.5f;
    // Refs turn false once their object is destroyed; the plain references would dangle.
    Ref<GameObject> ballRef(&ball), childRef(&child);
    w.StepSeconds(0.45);
    EXPECT_TRUE(ballRef);
    w.StepSeconds(0.1);
    EXPECT_FALSE(ballRef);
    EXPECT_FALSE(childRef) << "its children go with it";
}
