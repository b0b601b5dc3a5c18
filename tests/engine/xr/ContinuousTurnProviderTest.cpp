/*
 * Holds the right stick half over for one second and checks the rig's turn.
 */
#include "engine/xr/ContinuousTurnProvider.h"

#include "XrTestRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

TEST(ContinuousTurnProvider, TurnsByStickTimesSpeed) {
    XrTestRig rig;
    rig.origin->AddComponent<ContinuousTurnProvider>(); // 60 degrees per second
    rig.input().SetControl(InputDevice::RightHand, InputControl::Thumbstick, Vector2(0.5f, 0));
    rig.Step();
    // Read after a first step, so only the timed second counts: 0.5 * 60 * 1 = 30 degrees.
    const float start = rig.origin->GetTransform().EulerAngles().y;
    rig.test.StepSeconds(1.0);
    EXPECT_NEAR(rig.origin->GetTransform().EulerAngles().y - start, 30.0f, 0.5f);
}
