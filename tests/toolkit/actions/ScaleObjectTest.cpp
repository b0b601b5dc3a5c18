/*
 * Checks that ScaleObject acts on the object of the interactable passed to it, not on its own.
 * Applying remembers the scale found at that moment and then writes the target; resetting writes
 * the remembered scale back.
 */
#include "toolkit/actions/ScaleObject.h"

#include "engine/xr/XRSimpleInteractable.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(ScaleObject, ScalesTheObjectHandedToItAndResetsToTheLastRememberedScale) {
    TestWorld w;
    auto& scaler = w.Create("Scaler").AddComponent<ScaleObject>();
    scaler.targetScale = Vector3(2.0f);
    GameObject& box = w.Create("Box");
    box.GetTransform().SetLocalScale(Vector3(0.5f));
    auto& interactable = box.AddComponent<XRSimpleInteractable>();

    scaler.ApplyTargetScale(&interactable);
    EXPECT_EQ(box.GetTransform().LocalScale(), Vector3(2.0f));
    EXPECT_EQ(scaler.GetTransform().LocalScale(), Vector3(1.0f)) << "its own object is left alone";
    scaler.ResetScale(&interactable);
    EXPECT_EQ(box.GetTransform().LocalScale(), Vector3(0.5f));
    // Still 1 and not the 0.5 remembered from the box, so the two values are kept apart.
    EXPECT_EQ(scaler.OriginalScale(), Vector3(1.0f));

    // Applied twice, the second call remembers the target scale, so the reset restores that.
    scaler.ApplyTargetScale(&interactable);
    scaler.ApplyTargetScale(&interactable);
    scaler.ResetScale(&interactable);
    EXPECT_EQ(box.GetTransform().LocalScale(), Vector3(2.0f));
}
