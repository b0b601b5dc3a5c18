/*
 * Checks the angles ClockController gives its three hands for set times of day, in whole steps, in
 * a smooth sweep and inverted. ClockRig builds the clock, puts a time into the world's LocalTime
 * service, steps a frame and compares each hand's local rotation with the start pose plus an
 * expected turn. Build has to come first in each test, because the hand pointers are null until
 * then.
 */
#include "toolkit/readouts/ClockController.h"

#include "engine/device/LocalTime.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// A clock whose hands start in a placed pose (a wall clock tilted onto its wall), so that the
/// turn is checked on top of the start pose, about the hands' own up axis.
struct ClockRig : ::testing::Test {
    TestWorld w;
    Transform* hour = nullptr;
    Transform* minute = nullptr;
    Transform* second = nullptr;
    ClockController* clock = nullptr;
    // The tilt makes the order of rotations matter: a turn about the parent's up axis would give a
    // different result from one about the hand's own.
    const Quaternion placed = math::Euler(-90, 0, 0);

    // The face stays inactive until the hands are posed and the fields are set, so the controller
    // comes alive with its final setup.
    void Build(bool continuous, bool invert, bool withSecondHand = true) {
        GameObject& face = w.Create("Clock");
        face.SetActive(false);
        hour = &w.CreateChild(face, "Hour").GetTransform();
        minute = &w.CreateChild(face, "Minute").GetTransform();
        second = &w.CreateChild(face, "Second").GetTransform();
        for (Transform* hand : {hour, minute, second})
            hand->SetLocalRotation(placed);
        clock = &face.AddComponent<ClockController>();
        clock->hourHand = hour;
        clock->minuteHand = minute;
        // The second hand object exists and is posed even when it is not assigned, so a test can
        // show that it stays put.
        clock->secondHand = withSecondHand ? second : nullptr;
        clock->continuous = continuous;
        clock->invertRotation = invert;
        face.SetActive(true);
    }
    void Show(int h, int m, int s, int ms = 0) {
        w.world().Service<LocalTime>().Freeze({.hour = h, .minute = m, .second = s, .millisecond = ms});
        w.Step();
    }
    /// Degrees the hand is turned about its up axis from the start pose.
    void ExpectTurn(const Transform& hand, float degrees) {
        const Quaternion expected = placed * math::AngleAxis(degrees, math::Up());
        // The tolerance must stay below the smallest turn tested, about 0.13 degrees for the hour
        // hand at 15.5 s past midnight, or a hand that never moved would pass.
        EXPECT_LT(math::Angle(hand.LocalRotation(), expected), 0.05f)
            << hand.GetGameObject().Name() << " expected turned " << degrees;
    }
};

} // namespace

TEST_F(ClockRig, StepsInWholeUnitsWhenNotContinuous) {
    struct Case {
        int h, m, s, ms;
        float hourTurn, minuteTurn, secondTurn;
    };
    // An hour is 30 degrees on a 12-hour dial, a minute or second 6: 18:45:30 gives 6 * 30 = 180,
    // 45 * 6 = 270 and 30 * 6 = 180. The 999 ms must add nothing.
    const Case cases[] = {
        {12, 0, 0, 0, 0, 0, 0},           {0, 0, 0, 0, 0, 0, 0},
        {3, 0, 0, 0, 90, 0, 0},           {18, 45, 30, 0, 180, 270, 180},
        {18, 45, 30, 999, 180, 270, 180}, {23, 59, 59, 0, 330, 354, 354},
    };
    Build(false, false);
    // One clock runs through all the cases, so a turn added to the previous one instead of the
    // start pose would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h << ":" << c.m << ":" << c.s << "." << c.ms);
        Show(c.h, c.m, c.s, c.ms);
        ExpectTurn(*hour, c.hourTurn);
        ExpectTurn(*minute, c.minuteTurn);
        ExpectTurn(*second, c.secondTurn);
    }
}

TEST_F(ClockRig, SweepsSmoothlyWhenContinuous) {
    struct Case {
        int h, m, s, ms;
        float hourTurn, minuteTurn, secondTurn;
    };
    // Lower units carry into higher ones: 3:30 puts the hour hand at 3.5 * 30 = 105, and 18:45:30
    // makes 45.5 minutes, so 273 degrees.
    const Case cases[] = {
        {3, 30, 0, 0, 105, 180, 0},
        {18, 45, 30, 0, 180 + 45.5f * 0.5f, 45.5f * 6, 180},
        {0, 0, 15, 500, (15.5f / 3600) * 30, (15.5f / 60) * 6, 15.5f * 6},
    };
    Build(true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.h << ":" << c.m << ":" << c.s << "." << c.ms);
        Show(c.h, c.m, c.s, c.ms);
        ExpectTurn(*hour, c.hourTurn);
        ExpectTurn(*minute, c.minuteTurn);
        ExpectTurn(*second, c.secondTurn);
    }
}

TEST_F(ClockRig, InvertedTurnsTheOtherWayAndUnsetHandsAreSkipped) {
    Build(false, true, false);
    Show(18, 45, 30);
    ExpectTurn(*hour, -180);
    // This hand proves the direction: -270 and 270 are different orientations, while -180 and 180
    // are the same one.
    ExpectTurn(*minute, -270);
    ExpectTurn(*second, 0); // the unset hand is left alone
    EXPECT_LT(math::Angle(clock->HourStartRotation(), placed), 0.01f);
}

TEST_F(ClockRig, FollowsASetTimeAsTheRunGoesOn) {
    Build(false, false);
    w.world().Service<LocalTime>().Set({.hour = 9, .minute = 59, .second = 58});
    // 9:59:58 plus 2.5 s is 10:00:00.5, so all three units roll over and the half second is
    // dropped.
    w.StepSeconds(2.5);
    ExpectTurn(*hour, 300);
    ExpectTurn(*minute, 0);
    ExpectTurn(*second, 0);
}
