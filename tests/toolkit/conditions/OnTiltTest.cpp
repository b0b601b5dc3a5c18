/*
 * Turns an object to known angles and checks the tilt it reports and the frames on which begin and
 * end are raised. The first test reads the tilt straight after each turn without a step, while the
 * other two step the world after turning, since the hooks are raised as frames run.
 */
#include "toolkit/conditions/OnTilt.h"

#include "HookRecorder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::HookRecorder;
using bl::testing::TestWorld;
using Events = std::vector<std::string>;

TEST(OnTilt, TiltRunsFromUprightToUpsideDown) {
    TestWorld w;
    auto& tilt = w.Create("Bottle").AddComponent<OnTilt>();
    // The values follow (1 - cos a) / 2 and not the angle itself: 60 degrees gives (1 - 0.5) / 2 =
    // 0.25, where a linear scale would give 0.33.
    const struct {
        float degrees;
        float expected;
    } cases[] = {{0, 0.0f}, {60, 0.25f}, {90, 0.5f}, {180, 1.0f}};
    for (const auto& c : cases) {
        tilt.GetTransform().SetRotation(math::Euler(0, 0, c.degrees));
        EXPECT_NEAR(tilt.Tilt(), c.expected, 1e-5f) << c.degrees << " degrees";
    }
}

TEST(OnTilt, TheDefaultThresholdBeginsOnTheFirstFrameAndNeverEnds) {
    TestWorld w;
    auto& tilt = w.Create("Bottle").AddComponent<OnTilt>();
    HookRecorder record;
    tilt.OnBegin.Add(record.Note("begin"));
    tilt.OnEnd.Add(record.Note("end"));
    w.Step();
    EXPECT_EQ(record.Take(), Events{"begin"});
    // Neither a large tilt nor the return to upright changes the result, because a tilt of 0
    // already meets the default threshold.
    tilt.GetTransform().SetRotation(math::Euler(0, 0, 120));
    w.Step();
    tilt.GetTransform().SetRotation(math::Identity());
    w.Step();
    EXPECT_EQ(record.Take(), Events{});
}

TEST(OnTilt, HalfBeginsAtNinetyDegreesAndEndsBelowIt) {
    TestWorld w;
    auto& tilt = w.Create("Bottle").AddComponent<OnTilt>();
    tilt.threshold = 0.5f;
    OnTilt* raisedBy = nullptr;
    HookRecorder record;
    tilt.OnBegin.Add(record.Note("begin"));
    tilt.OnBegin.Add([&](OnTilt* source) { raisedBy = source; });
    tilt.OnEnd.Add(record.Note("end"));
    // The steps share one component, so their order matters: 150 degrees is silent because the
    // tilt has already begun. 89 degrees gives about 0.491, and 90.01 keeps rounding at exactly
    // 0.5 from deciding the case.
    const struct {
        float degrees;
        Events expected;
    } steps[] = {{0, {}}, {89, {}}, {90.01f, {"begin"}}, {150, {}}, {80, {"end"}}};
    for (const auto& s : steps) {
        tilt.GetTransform().SetRotation(math::Euler(s.degrees, 0, 0));
        w.Step();
        EXPECT_EQ(record.Take(), s.expected) << s.degrees << " degrees";
    }
    EXPECT_EQ(raisedBy, &tilt);
}
