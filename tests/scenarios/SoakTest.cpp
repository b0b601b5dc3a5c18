// Every scene played by a restless random player: no crash, no sanitizer report, no error
// message, and memory that stays flat.
//
// The short form (CI) plays 3 minutes of game time per scene. BLACKLIGHT_SOAK_MINUTES=60 plays
// the long form: an hour per scene, with the resident size at 10 and at 60 minutes required to
// lie within 5 % of each other. BLACKLIGHT_SOAK_SEED changes the player's seed (default 1).
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/RandomInputSource.h"
#include "scenarios/ScenarioRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace bl;
using bl::testing::ScenarioRun;

namespace {

double EnvironmentNumber(const char* name, double fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end && *end == '\0' && value > 0 ? value : fallback;
}

/// The process's resident size in bytes.
std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ScenarioRun::SourceFile("assets/scenes")))
        if (entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Soak : public ::testing::TestWithParam<std::string> {};

TEST_P(Soak, RandomPlayerRunsTheSceneWithoutErrorsAndFlatMemory) {
    const double minutes = EnvironmentNumber("BLACKLIGHT_SOAK_MINUTES", 3.0);
    const auto seed = static_cast<std::uint32_t>(EnvironmentNumber("BLACKLIGHT_SOAK_SEED", 1.0));
    // The long form compares 10 and 60 minutes; a short one the first third with the end.
    const bool longForm = minutes >= 60.0;
    const double early = longForm ? 600.0 : minutes * 20.0;
    const double late = longForm ? 3600.0 : minutes * 60.0;

    ScenarioRun run;
    run.options.scene = GetParam();
    run.options.randomInput = seed;
    run.options.seconds = minutes * 60.0;
    // No trace: writing one builds and frees a few strings per event, and under AddressSanitizer
    // freed memory waits in its quarantine (up to 256 MB), so a scene whose hooks fire every frame
    // would look as if it grew. The state the trace follows still runs; the trace has tests of its own.
    run.options.trace.clear();
    CapturingLogSink log;

    std::size_t earlyRss = 0, lateRss = 0;
    std::uint64_t presses = 0, reaches = 0;
    // The frame time in float seconds does not add up to the exact target, so the last frame
    // of the run also counts as reaching it.
    const int frames = run.options.FrameCount();
    int frame = 0;
    const int exitCode = run.Run([&](World& world) {
        ++frame;
        const double time = world.GetClock().time;
        if (!earlyRss && time >= early)
            earlyRss = ResidentBytes();
        if (!lateRss && (time >= late || frame == frames))
            lateRss = ResidentBytes();
        if (auto* player = dynamic_cast<RandomInputSource*>(&world.System<InputSystem>().Source())) {
            presses = player->Presses();
            reaches = player->ObjectReaches();
        }
    });
    // The run's folder sits in one named after the test (its name holds a '/'); that one goes
    // once empty, which it is not while another scene's run is still using it.
    const std::filesystem::path parent = run.folder.parent_path();
    std::filesystem::remove_all(run.folder);
    if (parent.filename().string().starts_with("blacklight-scenario-")) {
        std::error_code ignored;
        std::filesystem::remove(parent, ignored);
    }

    EXPECT_EQ(exitCode, 0);
    for (const LogMessage& message : log.Messages())
        EXPECT_NE(message.level, LogLevel::Error) << message.text;
    // The player did play: it pressed controls and reached for the scene's objects.
    EXPECT_GT(presses, static_cast<std::uint64_t>(minutes * 20));
    EXPECT_GT(reaches, static_cast<std::uint64_t>(minutes * 5));

    ASSERT_GT(earlyRss, 0u);
    ASSERT_GT(lateRss, 0u);
    const double growth = (static_cast<double>(lateRss) - static_cast<double>(earlyRss)) / earlyRss;
    std::printf("soak %s: %.0f min of game time, seed %u, resident %.1f MB at %.0f min, %.1f MB at %.0f min "
                "(%+.2f %%), %llu presses, %llu reaches\n",
                GetParam().c_str(), minutes, seed, earlyRss / 1048576.0, early / 60.0, lateRss / 1048576.0,
                late / 60.0, growth * 100.0, static_cast<unsigned long long>(presses),
                static_cast<unsigned long long>(reaches));
    RecordProperty("rss_early_bytes", std::to_string(earlyRss));
    RecordProperty("rss_late_bytes", std::to_string(lateRss));
    EXPECT_LE(std::abs(growth), 0.05) << "resident size went from " << earlyRss << " to " << lateRss << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Scenes, Soak, ::testing::ValuesIn(SceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
