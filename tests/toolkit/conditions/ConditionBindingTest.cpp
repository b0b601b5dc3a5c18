// Conditions bound to actions in a scene file, as a scene wires them: the hook's own argument
// reaches the operation.
#include "engine/physics/Rigidbody.h"
#include "toolkit/actions/ScaleObject.h"
#include "toolkit/actions/StickToObject.h"
#include "toolkit/actions/TemplateFolder.h"
#include "toolkit/conditions/OnCollision.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TemplateFolder;
using bl::testing::TestWorld;

// The chain under test is physics hit, OnCollision on the floor, then AlignWithSurface on the
// ball, with the collision record passed along as the argument.
TEST(ConditionBinding, ACollisionRecordReachesStickToObject) {
    TestWorld w;
    TemplateFolder folder(w);
    // The floor reports the hit; from its side the contact normal points from the ball into the
    // floor, so its reverse is the floor's surface normal, which the tilted ball stands up along.
    folder.WriteScene("Ramp", R"({ "objects": [
      { "name": "Floor", "transform": { "position": [0, -0.5, 0] },
        "components": [ { "type": "BoxCollider", "fields": { "size": [4, 1, 4] } },
          { "type": "OnCollision", "fields": { "OnEnter": [
            { "target": { "object": "Ball", "component": "StickToObject" }, "operation": "AlignWithSurface" } ] } } ] },
      { "name": "Ball", "transform": { "position": [0, 0.3, 0], "rotation": [0, 0, 60] },
        "components": [
          { "type": "SphereCollider", "fields": { "radius": 0.1 } },
          { "type": "Rigidbody" },
          { "type": "StickToObject" } ] } ] })");
    ASSERT_EQ(folder.Load("Ramp"), "");
    GameObject* ball = w.world().Find("Ball");
    auto* hits = w.world().Find("Floor")->GetComponent<OnCollision>();
    // Makes sure the ball starts tilted: rolled by 60 degrees, its up has a y of cos 60 = 0.5.
    // Without this the final check could pass with no alignment at all.
    ASSERT_LT(ball->GetTransform().Up().y, 0.6f);
    float upAtHit = 0.0f;
    int raised = 0;
    // Added after the scene's own binding, and relies on running after it: the up axis read here
    // must already be the aligned one. Reading it inside the handler also keeps later motion of
    // the ball out of the result.
    hits->OnEnter.Add([&](const CollisionRecord&) {
        ++raised;
        upAtHit = ball->GetTransform().Up().y;
    });
    // The ball's underside starts 0.2 above the floor's top, a fall of about 0.2 seconds under
    // normal gravity. The limit of 72 steps ends the loop if no hit comes.
    for (int i = 0; i < 72 && raised == 0; ++i)
        w.Step();
    ASSERT_EQ(raised, 1);
    EXPECT_GT(upAtHit, 0.999f);
}

// ScaleObject sits on the gate, but the collider passed by the trigger decides which object is
// scaled.
TEST(ConditionBinding, TheEnteringColliderReachesAnOperationThatTakesAnObject) {
    TestWorld w;
    TemplateFolder folder(w);
    folder.WriteScene("Gate", R"({ "objects": [
      { "name": "Gate", "components": [
          { "type": "BoxCollider", "fields": { "size": [1, 1, 1], "isTrigger": true } },
          { "type": "ScaleObject", "fields": { "targetScale": [2, 2, 2] } },
          { "type": "OnTrigger", "fields": { "requiredTag": "Ball",
            "OnEnter": [ { "target": { "object": "Gate", "component": "ScaleObject" }, "operation": "ApplyTargetScale" } ],
            "OnExit": [ { "target": { "object": "Gate", "component": "ScaleObject" }, "operation": "ResetScale" } ] } } ] },
      { "name": "Ball", "tag": "Ball", "transform": { "position": [3, 0, 0] },
        "components": [ { "type": "SphereCollider", "fields": { "radius": 0.1 } },
                        { "type": "Rigidbody", "fields": { "isKinematic": true } } ] } ] })");
    ASSERT_EQ(folder.Load("Gate"), "");
    GameObject* ball = w.world().Find("Ball");
    // One step with the ball outside: at x = 3 it is well clear of the gate's box, which ends at
    // 0.5. The move to the centre then counts as an entry.
    w.Step();
    ball->GetTransform().SetPosition({0, 0, 0});
    w.Step();
    EXPECT_EQ(ball->GetTransform().LocalScale(), Vector3(2.0f)) << "the ball that entered is scaled";
    // The gate carries the ScaleObject and is the binding's target, yet keeps its scale, so the
    // argument was used.
    EXPECT_EQ(w.world().Find("Gate")->GetTransform().LocalScale(), Vector3(1.0f));
    ball->GetTransform().SetPosition({3, 0, 0});
    w.Step();
    // Leaving raises OnExit with the same ball, and ResetScale gives back the scale of 1
    // remembered on entry.
    EXPECT_EQ(ball->GetTransform().LocalScale(), Vector3(1.0f));
}
