/*
 * Checks the clock each world keeps: scaled and unscaled time, the frame count, and the delta that
 * hooks see in frame updates and in fixed updates. The tests set a frame time and a time scale,
 * step the world and read the clock, either directly or through a probe component that records the
 * clock handed to its hooks.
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
    // The expected delta is the frame time times the scale, capped at 1/3 s. The last row shows
    // that the cap comes after the scaling: 0.25 s is below it, but four times that is 1 s and
    // becomes 1/3.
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
        const Clock& clock = t.world().GetClock();
        t.world().GetClock().timeScale = c.timeScale;
        EXPECT_EQ(clock.frameCount, 0u);
        t.Step(10);
        EXPECT_EQ(clock.frameCount, 10u);
        EXPECT_FLOAT_EQ(clock.deltaTime, c.deltaTime);
        // The cap does not touch the unscaled delta, so the hitch row reads the full 2 s here.
        EXPECT_FLOAT_EQ(clock.unscaledDeltaTime, c.frameTime);
        EXPECT_NEAR(clock.time, 10.0 * c.deltaTime, 1e-6);
        EXPECT_NEAR(clock.unscaledTime, 10.0 * c.frameTime, 1e-6);
        EXPECT_FLOAT_EQ(clock.timeScale, c.timeScale);
    }
}

TEST(Time, DeltaTimeInsideFixedUpdatesIsTheFixedStep) {
    testing::HookLog log;
    testing::TestWorld t;
    // Different from the fixed step of 1/72 s, so a hook that saw the wrong delta would be
    // noticed.
    t.frameTime = 0.05f;
    std::vector<float> fixedDeltas, frameDeltas;
    // What a hook is handed and what its world's clock reads at that moment.
    auto record = [&t](std::vector<float>& deltas) {
        return [&t, &deltas](testing::Probe& probe) {
            ASSERT_NE(probe.HandedClock(), nullptr);
            EXPECT_EQ(probe.HandedClock(), &t.world().GetClock());
            deltas.push_back(probe.HandedClock()->deltaTime);
        };
    };
    t.Create("Body").AddComponent<testing::Probe>(
        log, "Body", testing::ProbeActions{.onUpdate = record(frameDeltas), .onFixedUpdate = record(fixedDeltas)});
    t.Step(4);
    // Without this check the loop over the fixed deltas would pass even if no fixed update had
    // run.
    ASSERT_FALSE(fixedDeltas.empty());
    ASSERT_EQ(frameDeltas.size(), 4u);
    for (float d : fixedDeltas)
        EXPECT_FLOAT_EQ(d, t.world().GetClock().fixedDeltaTime);
    for (float d : frameDeltas)
        EXPECT_FLOAT_EQ(d, 0.05f);
    EXPECT_FLOAT_EQ(t.world().GetClock().fixedDeltaTime, 1.0f / 72);
}

TEST(Time, TwoWorldsKeepTheirOwnClocks) {
    testing::HookLog log;
    testing::TestWorld slow, fast;
    slow.world().GetClock().timeScale = 0.5f;
    fast.frameTime = 0.1f;
    // Each world's components are handed their own world's clock, whichever world stepped last.
    std::vector<std::uint64_t> slowFrames, fastFrames;
    // The vector is captured by reference and has to live as long as the world is stepped.
    auto record = [](std::vector<std::uint64_t>& frames) {
        return [&frames](testing::Probe& probe) { frames.push_back(probe.HandedClock()->frameCount); };
    };
    slow.Create("Slow").AddComponent<testing::Probe>(log, "Slow", testing::ProbeActions{.onUpdate = record(slowFrames)});
    fast.Create("Fast").AddComponent<testing::Probe>(log, "Fast", testing::ProbeActions{.onUpdate = record(fastFrames)});

    // The steps of the two worlds alternate, so a clock shared between them would break the run 1
    // to 5 of the slow world.
    slow.Step(3);
    fast.Step(1);
    slow.Step(2);

    EXPECT_EQ(slowFrames, (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(fastFrames, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(slow.world().GetClock().frameCount, 5u);
    EXPECT_EQ(fast.world().GetClock().frameCount, 1u);
    // Five frames at half speed make 5 * 0.5 / 72, about 0.035 s.
    EXPECT_NEAR(slow.world().GetClock().time, 5 * 0.5 / 72, 1e-6);
    EXPECT_NEAR(fast.world().GetClock().time, 0.1, 1e-6);
    EXPECT_FLOAT_EQ(fast.world().GetClock().timeScale, 1.0f);
}

} // namespace
} // namespace bl
