/*
 * Checks that a rect transform and the plain transform of its object share one local rotation and
 * scale, whichever side writes them, while the anchored position stays separate.
 */
#include "engine/ui/RectTransform.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(RectTransform, RotationAndScaleAreTheTransformsLocalOnes) {
    TestWorld w;
    GameObject& canvas = w.Create("Canvas");
    canvas.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& element = w.CreateChild(canvas, "Crawl", {0, 1, 0});
    auto& rect = element.AddComponent<RectTransform>();

    rect.anchoredPosition3D = {10, 20, -5};
    rect.SetLocalRotation(math::Euler(0, 0, 30));
    rect.SetLocalScale({0.5f, 0.5f, 1});

    EXPECT_NEAR(math::Angle(element.GetTransform().LocalRotation(), math::Euler(0, 0, 30)), 0.0f, 1e-3f);
    EXPECT_EQ(element.GetTransform().LocalScale(), Vector3(0.5f, 0.5f, 1));
    // The parent's scale of 2 multiplies the element's (0.5, 0.5, 1), which gives (1, 1, 2).
    EXPECT_EQ(element.GetTransform().LossyScale(), Vector3(1, 1, 2)) << "local, under the parent's scale";
    EXPECT_EQ(element.GetTransform().LocalPosition(), Vector3(0, 1, 0)) << "the anchored position is its own";

    // Now the write goes the other way, and setting the rotation must leave the scale alone.
    element.GetTransform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_NEAR(math::Angle(rect.LocalRotation(), math::Euler(0, 0, 90)), 0.0f, 1e-3f);
    EXPECT_EQ(rect.LocalScale(), Vector3(0.5f, 0.5f, 1));
}
