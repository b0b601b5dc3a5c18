#include "bench/AllocationCounter.h"
#include "engine/core/World.h"
#include "tests/scenarios/ScenarioRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bl {
namespace {

/// Every shipped scene, played headless with the player standing still and no trace, allocates
/// nothing in a frame once it has settled: a frame loop that allocates grows the heap and
/// stutters an hour into a session.
TEST(SteadyState, EveryShippedSceneRunsFramesWithoutAllocating) {
    const std::filesystem::path scenes = testing::ScenarioRun::SourceFile("assets/scenes");
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scenes)) {
        if (entry.path().extension() != ".json")
            continue;
        const std::string scene = entry.path().stem().string();
        testing::ScenarioRun run;
        run.options.trace.clear();
        run.options.scene = scene;
        run.options.frames = 400;
        long long before = 0;
        long long allocations = 0;
        int measured = 0;
        ASSERT_EQ(run.Run([&](World& world) {
            const long long now = bench::AllocationCount();
            // Frames 300 to 400: the scene's starts, first fades and settling are behind it.
            if (world.GetClock().frameCount > 300) {
                allocations += now - before;
                ++measured;
            }
            before = bench::AllocationCount();
        }),
                  0)
            << scene;
        EXPECT_EQ(measured, 100) << scene;
        EXPECT_EQ(allocations, 0) << scene << ": allocations in 100 steady-state frames";
        ++checked;
    }
    EXPECT_GE(checked, 2) << "the menu and the room";
}

} // namespace
} // namespace bl
