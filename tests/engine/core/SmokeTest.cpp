/*
 * Steps a bare World three frames and checks that a component's OnUpdate ran once per frame.
 */
#include "engine/core/World.h"
#include <gtest/gtest.h>
using namespace bl;
struct Counter : Component { int updates = 0; void OnUpdate() override { ++updates; } };
TEST(World, Smoke) {
    World world;
    auto& o = world.CreateObject("A");
    auto& c = o.AddComponent<Counter>();
    world.StepFrames(3, 1.0f / 72);
    EXPECT_EQ(c.updates, 3);
}
