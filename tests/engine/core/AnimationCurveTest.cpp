/*
 * Compares evaluated curves with values known in closed form: the cubic between flat keys, a
 * straight line, and the held values outside the key range.
 */
#include "engine/core/AnimationCurve.h"

#include <gtest/gtest.h>

using namespace bl;

TEST(AnimationCurve, EaseInOutIsTheSmoothStepAndHoldsItsEnds) {
    const AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(curve.Evaluate(t), 3 * t * t - 2 * t * t * t, 1e-6f) << t;
    EXPECT_EQ(curve.Evaluate(-2.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(5.0f), 1.0f);
}

TEST(AnimationCurve, KeysJoinInTimeOrderWithTheirSlopes) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 3);
    EXPECT_NEAR(line.Evaluate(0.5f), 1.5f, 1e-6f);
    EXPECT_NEAR(line.Evaluate(0.9f), 2.7f, 1e-5f);

    // Given out of order, the keys are sorted: a rise to 1 at 0.5, then back to 0.
    const AnimationCurve bump({{1.0f, 0.0f, 0, 0}, {0.0f, 0.0f, 0, 0}, {0.5f, 1.0f, 0, 0}});
    EXPECT_EQ(bump.Keys().front().time, 0.0f);
    EXPECT_NEAR(bump.Evaluate(0.5f), 1.0f, 1e-6f);
    // Zero slopes at both keys make each half of the bump a smooth step, so its midpoint lies
    // halfway: 3 * 0.25 - 2 * 0.125 = 0.5.
    EXPECT_NEAR(bump.Evaluate(0.25f), 0.5f, 1e-6f);
    EXPECT_NEAR(bump.Evaluate(0.75f), 0.5f, 1e-6f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f) << "no keys";
}
