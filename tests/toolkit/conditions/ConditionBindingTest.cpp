// Conditions bound to actions in a scene file, as a scene wires them: the hook's own argument
// reaches the operation.
#include "engine/physics/Rigidbody.h"
#include "toolkit/actions/ScaleObject.h"
#include "toolkit/actions/StickToObject.h"
#include "toolkit/actions/TemplateFolder.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TemplateFolder;
using bl::testing::TestWorld;

TEST(ConditionBinding, ACollisionRecordReachesStickToObject) {
    TestWorld w;
    TemplateFolder folder(w);
    folder.WriteScene("Ramp", R"({ "objects": [
      { "name": "Floor", "transform": { "position": [0, -0.5, 0] },
        "components": [ { "type": "BoxCollider", "fields": { "size": [4, 1, 4] } } ] },
      { "name": "Ball", "transform": { "position": [0, 0.3, 0] },
        "components": [
          { "type": "SphereCollider", "fields": { "radius": 0.1 } },
          { "type": "Rigidbody" },
          { "type": "StickToObject" },
          { "type": "OnCollision", "fields": { "OnEnter": [
            { "target": { "object": "Ball", "component": "StickToObject" }, "operation": "AlignWithSurface" } ] } } ] } ] })");
    ASSERT_EQ(folder.Load("Ramp"), "");
    GameObject* ball = w.world().Find("Ball");
    ball->GetComponent<Rigidbody>()->SetKinematic(false);
    ASSERT_GT(ball->GetTransform().Up().y, 0.99f);
    w.StepSeconds(1.0);
    // The contact normal points from the floor to the ball (up); the ball's up becomes its reverse.
    EXPECT_LT(ball->GetTransform().Up().y, -0.99f);
}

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
    w.Step();
    ball->GetTransform().SetPosition({0, 0, 0});
    w.Step();
    EXPECT_EQ(ball->GetTransform().LocalScale(), Vector3(2.0f)) << "the ball that entered is scaled";
    EXPECT_EQ(w.world().Find("Gate")->GetTransform().LocalScale(), Vector3(1.0f));
    ball->GetTransform().SetPosition({3, 0, 0});
    w.Step();
    EXPECT_EQ(ball->GetTransform().LocalScale(), Vector3(1.0f));
}
