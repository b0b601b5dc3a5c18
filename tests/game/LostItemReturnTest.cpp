#include "game/LostItemReturn.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/xr/XRBaseInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// A room of the component's default size (floor top at y = 0) with a table whose top is at
/// y = 0.75, and a small key on the table, falling under gravity.
struct Room {
    TestWorld w;
    GameObject& floor = w.Create("Floor", Vector3(0, -0.05f, 0));
    GameObject& table = w.Create("Table", Vector3(0, 0.7f, 1));
    GameObject& key = w.Create("Key", Vector3(0, 0.8f, 1));
    Rigidbody* body = nullptr;
    XRGrabInteractable* grab = nullptr;
    LostItemReturn* lost = nullptr;

    Room() {
        floor.AddComponent<BoxCollider>().size = Vector3(4, 0.1f, 5);
        table.AddComponent<BoxCollider>().size = Vector3(1, 0.1f, 0.6f);
        key.AddComponent<BoxCollider>().size = Vector3(0.03f, 0.01f, 0.08f);
        body = &key.AddComponent<Rigidbody>();
        grab = &key.AddComponent<XRGrabInteractable>();
        lost = &key.AddComponent<LostItemReturn>();
    }
    Vector3 Where() const { return key.GetTransform().Position(); }
};

} // namespace

TEST(LostItemReturn, AnItemThatFallsOutOfReachComesBackWhereItLastLay) {
    Room room;
    room.w.StepSeconds(1.0);
    ASSERT_NEAR(room.Where().y, 0.755f, 0.01f) << "on the table";
    EXPECT_EQ(room.body->GetCollisionDetectionMode(), CollisionDetectionMode::Continuous)
        << "a small item's fall is swept";
    const Vector3 onTheTable = room.Where();

    // Through the floor (as a tunnelling body would), below everything a hand reaches.
    room.key.GetTransform().SetPosition(Vector3(0.3f, -0.5f, 1));
    room.body->SetLinearVelocity(Vector3(0, -3, 0));
    room.w.StepSeconds(0.5);
    EXPECT_EQ(room.lost->Returns(), 0) << "not before lostAfter";
    room.w.StepSeconds(0.6);
    EXPECT_EQ(room.lost->Returns(), 1);
    EXPECT_LT(glm::length(room.Where() - onTheTable), 0.02f);
    EXPECT_LT(glm::length(room.body->LinearVelocity()), 0.5f) << "put back at rest";
}

TEST(LostItemReturn, ItemsInReachOrHeldStayWhereTheyAre) {
    Room room;
    room.lost->sweepFalls = false;
    // Lying on the floor in a dark corner is within reach: it stays.
    room.key.GetTransform().SetPosition(Vector3(1.9f, 0.2f, -2.4f));
    room.w.StepSeconds(2.0);
    EXPECT_EQ(room.lost->Returns(), 0);
    EXPECT_NEAR(room.Where().x, 1.9f, 0.05f);
    EXPECT_NEAR(room.lost->ReturnPosition().z, -2.4f, 0.05f) << "the corner is where it last lay";

    // Held out of the window by a hand: nothing happens while it is held.
    GameObject& hand = room.w.Create("Hand", Vector3(3, 1, 0));
    auto& interactor = hand.AddComponent<XRBaseInteractor>();
    room.w.Step();
    room.grab->RegisteredManager()->SelectEnter(interactor, *room.grab);
    room.w.StepSeconds(2.0);
    ASSERT_TRUE(room.grab->IsSelected());
    EXPECT_GT(room.Where().x, 2.5f);
    EXPECT_EQ(room.lost->Returns(), 0);
    EXPECT_EQ(room.body->GetCollisionDetectionMode(), CollisionDetectionMode::Discrete);
}
