/*
 * Measures RotateObject by the yaw an object gains over stepped time. The turn is speed times
 * sensitivity times seconds, applied only while rotating; Begin, End, ToggleRotate, SetIsRotating
 * and SetSpeed all change that one rotating state.
 */
#include "toolkit/actions/RotateObject.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {
float Yaw(const GameObject& object) {
    return object.GetTransform().EulerAngles().y;
}
} // namespace

TEST(RotateObject, SpinsAboutItsUpAtSensitivityTimesSpeed) {
    TestWorld w;
    GameObject& fan = w.Create("Fan");
    auto& rotate = fan.AddComponent<RotateObject>();
    rotate.speed = 36.0f;
    w.StepSeconds(1.0);
    EXPECT_FLOAT_EQ(Yaw(fan), 0.0f) << "it starts still";

    rotate.Begin();
    w.StepSeconds(1.0);
    EXPECT_NEAR(Yaw(fan), 36.0f, 0.1f);
    // Was rotating, so this stops it and the next second adds nothing.
    rotate.ToggleRotate();
    w.StepSeconds(1.0);
    EXPECT_NEAR(Yaw(fan), 36.0f, 0.1f);
    rotate.SetIsRotating(true);
    w.StepSeconds(0.5);
    // Half a second at 36 degrees per second adds 18 to the 36 already turned.
    EXPECT_NEAR(Yaw(fan), 54.0f, 0.1f);
    rotate.End();
    EXPECT_FALSE(rotate.IsRotating());
}

TEST(RotateObject, SetSpeedClampsTheSensitivityAndStartsOrStops) {
    const struct {
        float value;
        float sensitivity;
        // 2.0 is clamped to 1 and -1.0 to 0; a clamped value of 0 stops the rotation.
        bool rotating;
    } cases[] = {{0.0f, 0.0f, false}, {0.5f, 0.5f, true}, {2.0f, 1.0f, true}, {-1.0f, 0.0f, false}};
    for (const auto& c : cases) {
        TestWorld w;
        GameObject& fan = w.Create("Fan");
        auto& rotate = fan.AddComponent<RotateObject>();
        // Already rotating, so the zero and negative rows show that SetSpeed stops it.
        rotate.Begin();
        rotate.SetSpeed(c.value);
        EXPECT_FLOAT_EQ(rotate.sensitivity, c.sensitivity) << c.value;
        EXPECT_EQ(rotate.IsRotating(), c.rotating) << c.value;
        w.StepSeconds(1.0);
        // Uses the default speed of 10 degrees per second: a sensitivity of 0.5 gives 5 degrees.
        EXPECT_NEAR(Yaw(fan), 10.0f * c.sensitivity, 0.1f) << c.value;
    }
}
