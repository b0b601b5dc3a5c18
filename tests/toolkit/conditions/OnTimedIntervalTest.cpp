/*
 * Steps a world holding a timer and checks when its elapsed hook is raised. Waits between two
 * bounds are drawn at random, so the second test checks counts and gaps against ranges instead of
 * exact times.
 */
#include "toolkit/conditions/OnTimedInterval.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(OnTimedInterval, ZeroBoundsRaiseOncePerFrame) {
    TestWorld w;
    auto& timer = w.Create("Timer").AddComponent<OnTimedInterval>();
    timer.maxInterval = 0.0f;
    int raised = 0;
    timer.OnIntervalElapsed.Add([&] { ++raised; });
    w.Step(10);
    // The first frame runs the start, whose zero wait lasts until the next frame.
    EXPECT_EQ(raised, 9);
}

TEST(OnTimedInterval, EachWaitIsDrawnBetweenTheBoundsAndTheChainStopsWithTheObject) {
    TestWorld w;
    GameObject& object = w.Create("Timer");
    auto& timer = object.AddComponent<OnTimedInterval>();
    timer.minInterval = 0.25f;
    timer.maxInterval = 0.5f;
    std::vector<double> times;
    timer.OnIntervalElapsed.Add([&] { times.push_back(w.world().GetClock().time); });
    w.StepSeconds(10.0);
    // A wait lasts at most 0.5 s plus one frame, and 10 / 0.514 is about 19.4, hence at least 19
    // raises. At 0.25 s each there are at most 40, with one to spare.
    ASSERT_GE(times.size(), 19u);
    ASSERT_LE(times.size(), 41u);
    bool varied = false;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        EXPECT_GE(gap, 0.25 - 1e-6);
        EXPECT_LE(gap, 0.5 + 1.0 / 72.0 + 1e-6);
        // Rounding to frames can make equal waits differ by one frame, so only a difference above
        // one and a half counts as variation.
        varied = varied || std::abs(gap - (times[1] - times[0])) > 1.5 / 72.0;
    }
    EXPECT_TRUE(varied) << "each interval is drawn afresh";

    object.SetActive(false);
    object.SetActive(true);
    const std::size_t before = times.size();
    w.StepSeconds(2.0);
    EXPECT_EQ(times.size(), before) << "nothing restarts the timer after its object was deactivated";
}
