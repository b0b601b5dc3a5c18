/*
 * Drops a ball onto a fixed floor and checks the records that the floor's component hands to its
 * enter and exit hooks. The hooks append to one list, which also ends the waiting loop, and the
 * ball is then lifted away to bring about the exit.
 */
#include "toolkit/conditions/OnCollision.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(OnCollision, RaisesEnterAndExitWithTheCollisionRecord) {
    TestWorld w;
    GameObject& floor = w.Create("Floor", {0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {4, 1, 4};
    auto& watch = floor.AddComponent<OnCollision>();
    GameObject& ball = w.Create("Ball", {0, 0.3f, 0});
    ball.AddComponent<SphereCollider>().radius = 0.1f;
    auto& body = ball.AddComponent<Rigidbody>();

    std::vector<std::string> hits;
    Vector3 normal(0.0f);
    watch.OnEnter.Add([&](const CollisionRecord& record) {
        hits.push_back("enter:" + record.collision.gameObject->Name());
        ASSERT_FALSE(record.collision.contacts.empty());
        normal = record.collision.contacts.front().normal;
    });
    watch.OnExit.Add([&](const CollisionRecord& record) {
        hits.push_back("exit:" + record.collision.gameObject->Name());
    });

    // The ball's underside starts 0.2 m above the floor's top (0.3 - 0.1 against y = 0), so it
    // lands well within the limit, and a missed contact fails the test instead of looping forever.
    for (int i = 0; i < 72 && hits.empty(); ++i)
        w.Step();
    ASSERT_EQ(hits, std::vector<std::string>{"enter:Ball"});
    EXPECT_NEAR(normal.y, -1.0f, 1e-3f) << "the normal points from the ball towards the floor";

    // Kinematic first, so gravity no longer pulls the ball from where it is placed.
    body.SetKinematic(true);
    ball.GetTransform().SetPosition({0, 2, 0});
    w.Step(2);
    EXPECT_EQ(hits, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
}
