/*
 * Pins down the conventions of the engine's math helpers with tables of inputs and expected
 * results: angles in degrees, forward along +z, right along +x and up along +y. Rotations are
 * compared through SameRotation and vectors mostly through Near, since rounding and the sign of a
 * quaternion may differ without meaning anything. Exact equality is kept for results that must
 * land on a value, such as the end of a stepped movement or an integer index. Edge cases sit in
 * the same tables as ordinary ones: zero vectors, gimbal lock, parameters outside 0 to 1 and
 * indices at the limits of int.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace bl {
namespace {

using namespace math;

/// Same rotation: q and -q describe one orientation.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-4f) {
    // For unit quaternions the dot product is the cosine of half the angle between them, and the
    // absolute value makes q and -q equal.
    float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    // The tolerance applies to that cosine, not to degrees: the default 1e-4 accepts rotations up
    // to about 1.6 degrees apart. A NaN fails the comparison and so fails the check.
    if (d > 1.0f - tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << Angle(a, b) << " degrees";
}

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    // Measures the length of the whole difference, not one component at a time. A NaN fails here
    // too.
    if (glm::length(a - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

TEST(Math, EulerAppliesZThenXThenY) {
    const Vector3 cases[] = {{30, 45, 60}, {-20, 170, 5}, {90, 0, 0}, {0, 0, 90}, {300, 10, 200}};
    for (const Vector3& e : cases) {
        SCOPED_TRACE(::testing::Message() << e.x << ", " << e.y << ", " << e.z);
        // A quaternion product applies its rightmost factor first, so z stands last.
        Quaternion expected = AngleAxis(e.y, Up()) * AngleAxis(e.x, Right()) * AngleAxis(e.z, Forward());
        EXPECT_TRUE(SameRotation(Euler(e), expected));
        // Applied to a vector, z acts first: rolling then pitching then turning.
        Vector3 v(0.3f, -0.5f, 0.8f);
        // The brackets rotate the vector one axis at a time, which checks the order without
        // relying on the quaternion product.
        Vector3 stepwise = AngleAxis(e.y, Up()) * (AngleAxis(e.x, Right()) * (AngleAxis(e.z, Forward()) * v));
        EXPECT_TRUE(Near(Euler(e) * v, stepwise));
    }
}

TEST(Math, AxesFollowTheEngineConvention) {
    struct Case {
        const char* name;
        Quaternion rotation;
        Vector3 forward, right, up;
    };
    // The expected directions are the rotated +z, +x and +y axes. The last case passes an axis of
    // length 5 and expects the same result as a unit axis.
    const Case cases[] = {
        {"identity", Identity(), {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"+90 about y turns forward into right", Euler(0, 90, 0), {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"+90 about x looks down", Euler(90, 0, 0), {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"+90 about z rolls right into up", Euler(0, 0, 90), {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {"angle-axis about y", AngleAxis(90, Vector3(0, 5, 0)), {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(ForwardOf(c.rotation), c.forward));
        EXPECT_TRUE(Near(RightOf(c.rotation), c.right));
        EXPECT_TRUE(Near(UpOf(c.rotation), c.up));
    }
}

TEST(Math, EulerAnglesReadBackInZeroTo360AndRebuildTheRotation) {
    struct Case {
        Vector3 angles;
        /// Expected read-back where it is unique (outside gimbal lock).
        bool unique;
        Vector3 expected;
    };
    // Negative angles come back a full turn higher, -30 as 330. An x of 120 is not unique because
    // 60, 180, 180 gives the same rotation; the cases at x of 90, -90 and 270 are in gimbal lock.
    const Case cases[] = {
        {{30, 45, 60}, true, {30, 45, 60}},
        {{-30, -45, -60}, true, {330, 315, 300}},
        {{0, 0, 0}, true, {0, 0, 0}},
        {{10, 359.5f, 0.5f}, true, {10, 359.5f, 0.5f}},
        {{89.5f, 120, 30}, true, {89.5f, 120, 30}},
        {{120, 0, 0}, false, {}},
        {{90, 30, 0}, false, {}},
        {{90, 30, 40}, false, {}},
        {{-90, 30, 40}, false, {}},
        {{270, 200, 10}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angles.x << ", " << c.angles.y << ", " << c.angles.z);
        Quaternion q = Euler(c.angles);
        Vector3 back = EulerAngles(q);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(back[axis], 0.0f);
            // The upper bound is strict: a tiny negative angle plus 360 can round to 360 in float
            // and must then read as 0.
            EXPECT_LT(back[axis], 360.0f);
        }
        // Holds in gimbal lock too, where the angles themselves may differ from those put in.
        EXPECT_TRUE(SameRotation(Euler(back), q));
        if (c.unique) {
            EXPECT_TRUE(Near(back, c.expected, 2e-3f));
        }
    }
}

// In gimbal lock z reads back as 0 and y carries both turns. For 90, 30, 40 that is 30 - 40 = -10,
// read as 350; for -90, 30, 40 it is 30 + 40 = 70, with x read as 270.
TEST(Math, EulerAnglesFoldTheGimbalTurnIntoY) {
    // At x = +90 a roll equals a turn of -z about y, at x = -90 a turn of +z.
    EXPECT_TRUE(Near(EulerAngles(Euler(90, 30, 40)), {90, 350, 0}, 2e-3f));
    EXPECT_TRUE(Near(EulerAngles(Euler(-90, 30, 40)), {270, 70, 0}, 2e-3f));
}

TEST(Math, LookRotationKeepsForwardExactAndUpClosest) {
    struct Case {
        const char* name;
        Vector3 forward, up;
        Vector3 expectedForward, expectedRight;
    };
    // The component of a unit vector halfway between two axes, about 0.7071.
    const float s = 1.0f / std::sqrt(2.0f);
    // Forward and up need not have unit length or stand at right angles. An up of (0, 1, 1) with
    // forward z loses its z part and acts as (0, 1, 0). Where up is zero or parallel to forward it
    // decides nothing, and the table fixes which right axis is chosen.
    const Case cases[] = {
        {"along z", {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"backwards", {0, 0, -4}, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
        {"to the right", {2, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"up not at right angles", {0, 0, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 0}},
        {"diagonal", {1, 1, 0}, {0, 1, 0}, {s, s, 0}, {0, 0, -1}},
        {"rolled up", {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {"straight up is a pure pitch", {0, 3, 0}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}},
        {"straight down is a pure pitch", {0, -1, 0}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}},
        {"along an up of x", {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"zero up", {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quaternion q = LookRotation(c.forward, c.up);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(ForwardOf(q), c.expectedForward, 1e-5f));
        EXPECT_TRUE(Near(RightOf(q), c.expectedRight));
        // The up is the requested up with its part along forward taken out, when that leaves any.
        Vector3 f = Normalize(c.forward);
        Vector3 wanted = Normalize(c.up - f * glm::dot(c.up, f));
        // Normalize gives zero when up has no part across forward, as in the straight up and
        // straight down cases; there is then no up to compare with.
        if (wanted != Vector3(0)) {
            EXPECT_TRUE(Near(UpOf(q), wanted));
        }
    }
    EXPECT_TRUE(SameRotation(LookRotation(Vector3(0)), Identity()));
    // A length of 1e-6 is below the 1e-5 cutoff of Normalize, so it counts as no direction, like
    // the zero vector above.
    EXPECT_TRUE(SameRotation(LookRotation({1e-6f, 0, 0}), Identity()));
}

TEST(Math, MoveTowardsStepsAndLandsExactly) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // A step longer than the distance stops at the target, so 0 towards 10 by 25 gives 10. A start
    // already on the target stays there, even with a step of 0.
    const Case cases[] = {
        {0, 10, 3, 3}, {10, 0, 3, 7}, {0, 10, 10, 10}, {0, 10, 25, 10}, {-2, -2, 1, -2}, {5, 5, 0, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveTowards(c.current, c.target, c.maxDelta), c.expected)
            << c.current << " towards " << c.target << " by " << c.maxDelta;

    // Repeated steps reach the target itself, not a value a rounding error short of it.
    float value = 0;
    int steps = 0;
    // The limit of 100 ends the loop when the exact value is never reached, so the test fails
    // instead of hanging.
    while (value != 0.7f && steps < 100) {
        value = MoveTowards(value, 0.7f, 0.1f);
        ++steps;
    }
    EXPECT_EQ(value, 0.7f);
    // 0.7 takes seven steps of 0.1; the eighth allows for rounding.
    EXPECT_LE(steps, 8);

    // (3, 4, 0) has length 5, so a step of 1 covers a fifth of it: (0.6, 0.8, 0).
    EXPECT_TRUE(Near(MoveTowards(Vector3(0), Vector3(3, 4, 0), 1), {0.6f, 0.8f, 0}));
    EXPECT_EQ(MoveTowards(Vector3(0), Vector3(3, 4, 0), 5), Vector3(3, 4, 0));
    EXPECT_EQ(MoveTowards(Vector3(1), Vector3(3, 4, 0), 100), Vector3(3, 4, 0));
    // The distance is zero here; dividing by it would give NaN, which never compares equal.
    EXPECT_EQ(MoveTowards(Vector3(2), Vector3(2), 0), Vector3(2));
    Vector3 point(0);
    // The target is 0.5 away, five steps of 0.1. The sixth takes up a rounding remainder, after
    // which the point must equal the target exactly.
    for (int i = 0; i < 6; ++i)
        point = MoveTowards(point, Vector3(0.3f, 0.4f, 0), 0.1f);
    EXPECT_EQ(point, Vector3(0.3f, 0.4f, 0));
}

TEST(Math, AngleAndSignedAngle) {
    struct Case {
        const char* name;
        Vector3 from, to, axis;
        float angle, signedAngle;
    };
    // The sign follows the cross product of from and to, measured along the axis. Forward cross
    // right is +y, so about up it gives +90, and the swapped pair gives -90. Opposite directions
    // have a zero cross product, which counts as positive: 180. Vectors too short to have a
    // direction give 0.
    const Case cases[] = {
        {"forward to right about up", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 90, 90},
        {"right to forward about up", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 90, -90},
        {"against a flipped axis", {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, 90, -90},
        {"same direction", {0, 0, 2}, {0, 0, 5}, {0, 1, 0}, 0, 0},
        {"opposite", {1, 0, 0}, {-3, 0, 0}, {0, 1, 0}, 180, 180},
        {"45 degrees", {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, 45, 45},
        {"cross product at right angles to the axis counts positive",
         {1, 0, 0},
         {0, 1, 0},
         {1, 0, 0},
         90,
         90},
        {"zero from", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 0},
        {"zero to", {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, 0, 0},
        {"vanishingly short", {1e-8f, 0, 0}, {0, 1e-8f, 0}, {0, 0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Angle(c.from, c.to), c.angle, 1e-3f);
        EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-3f);
    }
    EXPECT_NEAR(Angle(Identity(), Euler(0, 90, 0)), 90.0f, 1e-3f);
    // The negated quaternion is the same orientation, so the angle is 0 and not 360.
    EXPECT_NEAR(Angle(Euler(0, 30, 0), -Euler(0, 30, 0)), 0.0f, 1e-3f);
    // The angle is that of the shorter way round: 360 - 270 = 90.
    EXPECT_NEAR(Angle(Identity(), Euler(0, 270, 0)), 90.0f, 1e-2f);
}

TEST(Math, NormalizeCutsOffAtOneHundredThousandth) {
    struct Case {
        Vector3 input, expected;
    };
    // The cutoff itself still gives zero: a length of 1e-5 vanishes, while 1.5e-5 is scaled to
    // unit length.
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{0, 0, 0}, {0, 0, 0}},     {{1e-5f, 0, 0}, {0, 0, 0}},
        {{0, 0, 9e-6f}, {0, 0, 0}},   {{2e-5f, 0, 0}, {1, 0, 0}}, {{0, -1.5e-5f, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Normalize(c.input), c.expected, 1e-6f))
            << c.input.x << ", " << c.input.y << ", " << c.input.z;
}

TEST(Math, InterpolationsClampTheirParameter) {
    struct Case {
        float t, lerp, ease;
    };
    // At 0.25 the lerp is 2 + 8 * 0.25 = 4, and the ease is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    // Parameters of -1 and 3 give the same results as 0 and 1.
    const Case cases[] = {{-1, 2, 0},      {0, 2, 0},  {0.25f, 4, 0.15625f},
                          {0.5f, 6, 0.5f}, {1, 10, 1}, {3, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_FLOAT_EQ(Lerp(2.0f, 10.0f, c.t), c.lerp);
        EXPECT_TRUE(Near(Lerp(Vector3(2, 0, 0), Vector3(10, 0, 0), c.t), {c.lerp, 0, 0}));
        EXPECT_FLOAT_EQ(EaseInOut(c.t), c.ease);
    }
    const Quaternion a = Euler(0, 10, 0), b = Euler(0, 100, 0);
    EXPECT_TRUE(SameRotation(Slerp(a, b, -2), a));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 5), b));
    // Halfway between 10 and 100 degrees is 55.
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Euler(0, 55, 0)));
    // The shorter arc: 0 to 270 passes through 315, and a negated end changes nothing.
    EXPECT_TRUE(SameRotation(Slerp(Identity(), Euler(0, 270, 0), 0.5f), Euler(0, 315, 0)));
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), Euler(0, 55, 0)));

    EXPECT_FLOAT_EQ(InverseLerp(0, 10, 5), 0.5f);
    EXPECT_FLOAT_EQ(InverseLerp(0, 10, 20), 1.0f);
    // The range may run downwards: (20 - 10) / (0 - 10) = -1, which is clamped to 0.
    EXPECT_FLOAT_EQ(InverseLerp(10, 0, 20), 0.0f);
    // Equal ends would mean 0 / 0; the result is 0 instead of NaN.
    EXPECT_FLOAT_EQ(InverseLerp(3, 3, 3), 0.0f);
}

TEST(Math, FromToRotationTurnsOneDirectionIntoTheOther) {
    struct Case {
        Vector3 from, to;
    };
    // The last pair is opposite, where many axes give a valid half turn. Checking just where the
    // direction ends up leaves that choice open.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 2}, {0, 0, 3}}, {{1, 2, 3}, {-3, 1, 0}}, {{0, 1, 0}, {0, -1, 0}}};
    for (const Case& c : cases)
        EXPECT_TRUE(Near(FromToRotation(c.from, c.to) * Normalize(c.from), Normalize(c.to)));
    // A zero vector has no direction to turn from, so the result is no rotation.
    EXPECT_TRUE(SameRotation(FromToRotation(Vector3(0), Vector3(1, 0, 0)), Identity()));
}

TEST(Math, Repeat360) {
    struct Case {
        float in, out;
    };
    // Floats just below 360 are about 3e-5 apart, so -1e-7 + 360 rounds to 360 itself, which has
    // to become 0.
    const Case cases[] = {{0, 0}, {360, 0}, {-90, 270}, {725, 5}, {-1e-7f, 0}, {359.5f, 359.5f}};
    for (const Case& c : cases) {
        float r = Repeat360(c.in);
        EXPECT_NEAR(r, c.out, 1e-4f) << c.in;
        EXPECT_LT(r, 360.0f);
    }
}

TEST(Math, ListIndicesStepWrapAndSelectWithoutOverflow) {
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    struct Step {
        int index, delta, count, stepped;
    };
    // The remainder keeps the sign of the sum, as with small indices; 2147483646 and 2147483649
    // are multiples of 3.
    const Step steps[] = {{0, 1, 3, 1},       {2, 1, 3, 0},
                          {0, -1, 3, -1},     {-2, -1, 3, 0},
                          {highest, 1, 3, 2}, {highest, -1, 3, 0},
                          {lowest, -1, 3, 0}, {lowest, 1, 3, -1},
                          {highest, 1, 1, 0}, {lowest, -1, highest, -2}};
    // The sum can leave the range of int, so it must not be formed in one: highest + 1 is
    // 2147483648, which leaves 2 after 2147483646, and lowest - 1 is -2147483649, which leaves -2
    // against a count of 2147483647.
    for (const Step& c : steps)
        EXPECT_EQ(StepIndex(c.index, c.delta, c.count), c.stepped)
            << c.index << " + " << c.delta << " rem " << c.count;

    EXPECT_EQ(IndexEntry(0), 0u);
    EXPECT_EQ(IndexEntry(-2), 2u);
    EXPECT_EQ(IndexEntry(highest), 2147483647u);
    // The entry is the magnitude of the index. That of the lowest int is one more than the highest
    // int, so it fits an unsigned result but not an int.
    EXPECT_EQ(IndexEntry(lowest), 2147483648u);

    struct Clamp {
        int value, count, clamped;
    };
    // Values are held between 0 and count - 1, so the highest int in a list of 3 gives 2. A count
    // of 0 gives 0, although an empty list has no entry there; the caller has to check for that.
    const Clamp clamps[] = {{-1, 3, 0}, {lowest, 3, 0}, {highest, 3, 2},
                            {1, 3, 1},  {5, 0, 0},      {lowest, 0, 0}};
    for (const Clamp& c : clamps)
        EXPECT_EQ(ClampIndex(c.value, c.count), c.clamped) << c.value << " in " << c.count;
}

} // namespace
} // namespace bl
