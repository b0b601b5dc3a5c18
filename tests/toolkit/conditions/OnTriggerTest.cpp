/*
 * Moves two balls into and out of a trigger box and checks which entries and exits reach the
 * hooks. The first case lets both objects through, the second only the one tagged as required. The
 * hooks append to one list, so the order of events is checked along with their names.
 */
#include "toolkit/conditions/OnTrigger.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;
using Events = std::vector<std::string>;

TEST(OnTrigger, TheTagFilterAppliesToEntryAndExit) {
    struct Case {
        const char* requiredTag;
        Events expected;
    };
    const Case cases[] = {
        {"", {"enter:Ball", "enter:Key", "exit:Ball", "exit:Key"}},
        {"Key", {"enter:Key", "exit:Key"}},
    };
    for (const Case& c : cases) {
        TestWorld w;
        GameObject& zone = w.Create("Zone");
        auto& box = zone.AddComponent<BoxCollider>();
        box.size = Vector3(1.0f);
        box.isTrigger = true;
        auto& trigger = zone.AddComponent<OnTrigger>();
        trigger.requiredTag = c.requiredTag;
        Events events;
        trigger.OnEnter.Add([&](Collider& other) { events.push_back("enter:" + other.ObjectName()); });
        trigger.OnExit.Add([&](Collider& other) { events.push_back("exit:" + other.ObjectName()); });

        GameObject& ball = w.Create("Ball", {5, 0, 0});
        ball.AddComponent<SphereCollider>().radius = 0.1f;
        // Kinematic, so that gravity does not move the ball and its transform alone decides where
        // it is.
        ball.AddComponent<Rigidbody>().isKinematic = true;
        GameObject& key = w.Create("Key", {-5, 0, 0});
        key.SetTag("Key");
        key.AddComponent<SphereCollider>().radius = 0.1f;
        key.AddComponent<Rigidbody>().isKinematic = true;
        // Both balls are 5 m out, far beyond the box's half-width of 0.5 m, so this step starts
        // them outside and the entries come from the moves below.
        w.Step();
        // One ball moves per step, which fixes the order of events. Moving both in one frame would
        // leave the order to the physics step.
        ball.GetTransform().SetPosition({0.1f, 0, 0});
        w.Step();
        key.GetTransform().SetPosition({-0.1f, 0, 0});
        w.Step();
        ball.GetTransform().SetPosition({5, 0, 0});
        w.Step();
        key.GetTransform().SetPosition({-5, 0, 0});
        w.Step();
        EXPECT_EQ(events, c.expected) << "requiredTag '" << c.requiredTag << "'";
    }
}
