/*
 * Steps a test world under several frame times and time scales and compares what the static Time
 * functions report afterwards. Scaled values follow the clock's timeScale and a cap of 1/3 s,
 * while unscaled values keep the raw frame time. A second test calls the same delta function from
 * frame and fixed hooks, where the answer depends on which of the two is running.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"
#include "tests/engine/core/HookProbe.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

TEST(Time, ScaledAndUnscaledTimeAndTheFrameCount) {
    struct Case {
        const char* name;
        float frameTime, timeScale;
        float deltaTime; // scaled
    };
    // The cap comes after scaling: 0.25 s at scale 4 makes 1 s, which is cut to 1/3 s.
    const Case cases[] = {
        {"normal", 1.0f / 72, 1, 1.0f / 72},
        {"slow motion", 1.0f / 72, 0.25f, 0.25f / 72},
        {"paused", 1.0f / 72, 0, 0},
        {"hitch capped at 1/3 s", 2.0f, 1, 1.0f / 3},
        {"fast forward capped", 0.25f, 4, 1.0f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TestWorld t;
        t.frameTime = c.frameTime;
        t.world().GetClock().timeScale = c.timeScale;
        EXPECT_EQ(Time::FrameCount(), 0u);
        t.Step(10);
        EXPECT_EQ(Time::FrameCount(), 10u);
        EXPECT_FLOAT_EQ(Time::DeltaTime(), c.deltaTime);
        EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), c.frameTime);
        EXPECT_NEAR(Time::SinceStart(), 10.0 * c.deltaTime, 1e-6);
        EXPECT_NEAR(Time::UnscaledSinceStart(), 10.0 * c.frameTime, 1e-6);
        EXPECT_FLOAT_EQ(Time::TimeScale(), c.timeScale);
    }
}

TEST(Time, DeltaTimeInsideFixedUpdatesIsTheFixedStep) {
    testing::HookLog log;
    testing::TestWorld t;
    t.frameTime = 0.05f;
    std::vector<float> fixedDeltas, frameDeltas;
    t.Create("Body").AddComponent<testing::Probe>(
        log, "Body",
        testing::ProbeActions{
            .onUpdate = [&](testing::Probe&) { frameDeltas.push_back(Time::DeltaTime()); },
            .onFixedUpdate = [&](testing::Probe&) { fixedDeltas.push_back(Time::DeltaTime()); }});
    t.Step(4);
    // Guards the loop below, which would pass without checking anything if no fixed update had
    // run.
    ASSERT_FALSE(fixedDeltas.empty());
    for (float d : fixedDeltas)
        EXPECT_FLOAT_EQ(d, Time::FixedDeltaTime());
    for (float d : frameDeltas)
        EXPECT_FLOAT_EQ(d, 0.05f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 1.0f / 72);
}

} // namespace
} // namespace bl
