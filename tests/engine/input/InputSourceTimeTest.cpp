/*
 * Checks that stepping a world gives its input source two times per frame: game time, which the
 * time scale slows, and display time, which arrives as passed to Step.
 */
#include "engine/input/InputSource.h"
#include "engine/input/InputSystem.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bl {
namespace {

/// A source that records the times each frame brings it up to.
class RecordingSource final : public InputSource {
public:
    // Must be set before the first step, since BeginFrame dereferences it unchecked.
    std::vector<std::pair<double, double>>* frames = nullptr;
    void BeginFrame(double gameTime, double displayTime) override { frames->push_back({gameTime, displayTime}); }
    TrackedPose Pose(InputDevice) const override { return {}; }
    Vector2 ControlValue(InputDevice, InputControl) const override { return Vector2(0.0f); }
};

TEST(InputSystem, TheSourceReceivesTheFramesGameAndDisplayTimes) {
    testing::TestWorld t;
    std::vector<std::pair<double, double>> frames;
    auto source = std::make_unique<RecordingSource>();
    source->frames = &frames;
    t.world().System<InputSystem>().SetSource(std::move(source));
    t.world().GetClock().timeScale = 0.5f;
    t.world().Step(0.1f, 10.0);
    t.world().Step(0.1f, 10.1);
    ASSERT_EQ(frames.size(), 2u);
    // Half of each 0.1 step counts, giving 0.05, then 0.10; 0.1f is not exactly 0.1, hence the
    // tolerance.
    EXPECT_NEAR(frames[0].first, 0.05, 1e-6);
    EXPECT_DOUBLE_EQ(frames[0].second, 10.0);
    EXPECT_NEAR(frames[1].first, 0.10, 1e-6);
    EXPECT_DOUBLE_EQ(frames[1].second, 10.1);
}

} // namespace
} // namespace bl
