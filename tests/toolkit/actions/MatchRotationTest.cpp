/*
 * Copies selected Euler angles from a target transform, and does so on a call rather than each
 * frame. Angles that are not selected keep their values from creation.
 */
#include "toolkit/actions/MatchRotation.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(MatchRotation, CopiesTheChosenAnglesOnlyWhenCalled) {
    TestWorld w;
    GameObject& dial = w.Create("Dial");
    dial.GetTransform().SetRotation(math::Euler(0, 30, 0));
    GameObject& pointer = w.Create("Pointer");
    pointer.GetTransform().SetRotation(math::Euler(20, 0, 0));
    auto& match = pointer.AddComponent<MatchRotation>();
    match.matchY = true;
    match.targetTransform = &dial.GetTransform();

    // All three angles differ from the pointer's, so copying an unselected one would show. The
    // expected 75 also proves that the target is read at the call, not at setup, when it was 30.
    dial.GetTransform().SetRotation(math::Euler(40, 75, 15));
    w.Step();
    EXPECT_NEAR(pointer.GetTransform().EulerAngles().x, 20.0f, 0.01f) << "it acts only when called";
    EXPECT_NEAR(pointer.GetTransform().EulerAngles().y, 0.0f, 0.01f);

    match.FollowRotation();
    const Vector3 e = pointer.GetTransform().EulerAngles();
    EXPECT_NEAR(e.x, 20.0f, 0.01f) << "x from creation";
    EXPECT_NEAR(e.y, 75.0f, 0.01f) << "y from the target";
    EXPECT_NEAR(e.z, 0.0f, 0.01f);
}
