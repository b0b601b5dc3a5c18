/*
 * Runs a world through HeadlessHost and by direct Step calls and reads its clock afterwards, with
 * one world passed to two hosts in turn so that the frames of the second add to those of the
 * first.
 */
#include "engine/core/Host.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace bl {
namespace {

TEST(HeadlessHost, StepsItsFramesAtTheFixedFrameTimeAndStopsWhenAsked) {
    testing::TestWorld t;
    HeadlessHost host(10, 0.02f);
    std::vector<double> displayTimes;
    host.afterFrame = [&](World& world) { displayTimes.push_back(world.GetClock().displayTime); };
    EXPECT_EQ(host.Run(t.world()), 10u);
    EXPECT_EQ(t.world().GetClock().frameCount, 10u);
    EXPECT_NEAR(t.world().GetClock().time, 0.2, 1e-6);
    ASSERT_EQ(displayTimes.size(), 10u);
    // Each frame is shown at the end of its own step.
    for (std::size_t i = 0; i < displayTimes.size(); ++i)
        EXPECT_NEAR(displayTimes[i], 0.02 * static_cast<double>(i + 1), 1e-6) << "frame " << i + 1;

    HeadlessHost stopping(100, 0.02f);
    int frames = 0;
    // Asked once per frame, after the step: the third call answers true, so that frame still
    // counts and Run returns 3.
    stopping.shouldStop = [&] { return ++frames == 3; };
    EXPECT_EQ(stopping.Run(t.world()), 3u);
    // 10 frames from the first host plus 3 from this one.
    EXPECT_EQ(t.world().GetClock().frameCount, 13u);
}

TEST(World, ADisplayTimeGivenByTheHostReachesTheClockAndGameTimeStaysItsOwn) {
    testing::TestWorld t;
    t.world().Step(1.0f / 72.0f, 1234.5);
    EXPECT_DOUBLE_EQ(t.world().GetClock().displayTime, 1234.5);
    EXPECT_NEAR(t.world().GetClock().time, 1.0 / 72.0, 1e-7);
    t.world().Step(1.0f / 72.0f); // no display time: the unscaled time stands in
    EXPECT_NEAR(t.world().GetClock().displayTime, 2.0 / 72.0, 1e-7);
}

} // namespace
} // namespace bl
