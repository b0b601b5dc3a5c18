/*
 * Checks when a trail adds points and when it drops them. Each test moves an object and steps the
 * world, since points are laid and expire during a step, then reads the point list, which runs
 * from oldest to newest.
 */
#include "engine/render/TrailRenderer.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(TrailRenderer, LaysPointsAsTheObjectMovesAndDropsThemAfterItsTime) {
    TestWorld w;
    GameObject& object = w.Create("Pen");
    auto& trail = object.AddComponent<TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0.1f;
    w.Step();
    EXPECT_EQ(trail.PositionCount(), 1);
    w.Step(3); // standing still lays nothing
    EXPECT_EQ(trail.PositionCount(), 1);
    // Each move of 0.2 exceeds the minimum distance of 0.1, so five moves add five points to the
    // first one, the last at 0.2 * 5 = 1.
    for (int i = 1; i <= 5; ++i) {
        object.GetTransform().SetPosition({0.2f * i, 0, 0});
        w.Step();
    }
    ASSERT_EQ(trail.PositionCount(), 6);
    EXPECT_EQ(trail.Points().back().position, Vector3(1, 0, 0));
    w.StepSeconds(0.6);
    EXPECT_EQ(trail.PositionCount(), 0) << "every point expired while standing still";
}

TEST(TrailRenderer, NotEmittingLaysNothingAndClearEmpties) {
    TestWorld w;
    GameObject& object = w.Create("Pen");
    auto& trail = object.AddComponent<TrailRenderer>();
    w.Step();
    object.GetTransform().SetPosition({1, 0, 0});
    w.Step();
    ASSERT_EQ(trail.PositionCount(), 2);
    trail.emitting = false;
    object.GetTransform().SetPosition({2, 0, 0});
    w.Step();
    EXPECT_EQ(trail.PositionCount(), 2);
    trail.Clear();
    EXPECT_EQ(trail.PositionCount(), 0);
}

TEST(TrailRenderer, AFullStoreDropsTheOldestPoint) {
    TestWorld w;
    GameObject& object = w.Create("Pen");
    auto& trail = object.AddComponent<TrailRenderer>();
    trail.maxPoints = 3;
    for (int i = 0; i < 5; ++i) {
        object.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        w.Step();
    }
    ASSERT_EQ(trail.PositionCount(), 3);
    // Points were laid at x 0 to 4; with room for three, 0 and 1 were dropped and 2 is now the
    // oldest.
    EXPECT_EQ(trail.Points().front().position, Vector3(2, 0, 0));
}
