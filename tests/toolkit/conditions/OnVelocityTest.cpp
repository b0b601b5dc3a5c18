/*
 * Gives a body a speed, steps one frame and checks which hooks the velocity component raises.
 * Thrown::At does all of this and returns that frame's raises alone, so the tests read as
 * sequences of speeds and expected events. What has begun is kept between frames, so the result at
 * a speed depends on those before it.
 */
#include "toolkit/conditions/OnVelocity.h"

#include "HookRecorder.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::HookRecorder;
using bl::testing::TestWorld;
using Events = std::vector<std::string>;

namespace {
struct Thrown {
    explicit Thrown(TestWorld& w) : object(w.Create("Ball", {0, 5, 0})) {
        object.AddComponent<SphereCollider>().radius = 0.1f;
        body = &object.AddComponent<Rigidbody>();
        // Gravity would add to the speed during the step and blur the thresholds.
        body->useGravity = false;
        velocity = &object.AddComponent<OnVelocity>();
        velocity->OnBegin.Add(record.Note("begin"));
        velocity->OnEnd.Add(record.Note("end"));
    }
    Events At(TestWorld& w, float speed) {
        body->SetLinearVelocity({speed, 0, 0});
        w.Step();
        return record.Take();
    }
    GameObject& object;
    Rigidbody* body = nullptr;
    OnVelocity* velocity = nullptr;
    HookRecorder record;
};
} // namespace

TEST(OnVelocity, TheBandBetweenTheThresholdsHoldsTheLastResult) {
    TestWorld w;
    Thrown ball(w);
    // 0.8 m/s comes up before the begin, after it and after the end, and raises nothing each time:
    // inside the band the speed alone decides nothing.
    const struct {
        float speed;
        Events expected;
    } steps[] = {{0.8f, {}},  {1.25f, {}},     {1.3f, {"begin"}}, {0.8f, {}},
                 {0.25f, {}}, {0.2f, {"end"}}, {0.8f, {}}};
    for (const auto& s : steps)
        EXPECT_EQ(ball.At(w, s.speed), s.expected) << s.speed << " m/s";
}

TEST(OnVelocity, CrossedThresholdsBeginAndEndInOneFrame) {
    TestWorld w;
    Thrown ball(w);
    ball.velocity->beginThreshold = 0.5f;
    ball.velocity->endThreshold = 2.0f;
    // A speed of 1 is above the begin threshold of 0.5 and below the end threshold of 2, so both
    // conditions hold in the same frame, and the end leaves nothing begun.
    EXPECT_EQ(ball.At(w, 1.0f), (Events{"begin", "end"}));
    EXPECT_FALSE(ball.velocity->HasBegun());
}

TEST(OnVelocity, ResetLetsABegunMovementBeginAgain) {
    TestWorld w;
    Thrown ball(w);
    EXPECT_EQ(ball.At(w, 2.0f), Events{"begin"});
    EXPECT_EQ(ball.At(w, 2.0f), Events{});
    // The reset itself raises no end: the next frame reports a begin alone.
    ball.velocity->ResetBegun();
    EXPECT_EQ(ball.At(w, 2.0f), Events{"begin"});
}
