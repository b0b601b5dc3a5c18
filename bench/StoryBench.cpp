// The whole story headless, as `scripts/run.sh` plays it: the program's own run
// (app::Application, with assets/replays/full-story.jsonl) from the menu through the room and
// back to the menu's Quit, on a fresh settings file each time. Reports the story's game time
// against its wall time ("times_real_time"; the aim is 1,000 or more on one core), the most
// expensive frame ("longest_frame_ms", and which frame it was), the median frame and the wall
// time of the frames that load a scene, which the median leaves out. The first frame's time
// includes the first scene's load, which happens before it.
// Each story runs in a world of its own, whose asset cache starts empty, as a fresh program's
// does: every scene load reads its scene's sound files.
#include "app/Application.h"
#include "app/Options.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace bl {
namespace {

std::string SourceFile(const std::string& relative) {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / relative).string();
}

void BM_FullStory(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("blacklight-story-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<double> frameSeconds;
    frameSeconds.reserve(8000);
    std::vector<std::size_t> loadFrames;
    double gameSeconds = 0.0, wallSeconds = 0.0, longest = 0.0, loading = 0.0;
    std::uint64_t longestFrame = 0, frames = 0;
    int run = 0;
    for (auto _ : state) {
        app::Options options;
        options.headless = true;
        options.replay = SourceFile("assets/replays/full-story.jsonl");
        options.seconds = 70.0;
        // A new file each time: the story toggles snap turning, from the default.
        options.prefs = (folder / ("prefs-" + std::to_string(run++) + ".json")).string();
        app::Application application(options);
        frameSeconds.clear();
        loadFrames.clear();
        std::string scene;
        const Clock::time_point started = Clock::now();
        Clock::time_point last = started;
        application.SetFrameObserver([&](World& world) {
            const Clock::time_point now = Clock::now();
            frameSeconds.push_back(std::chrono::duration<double>(now - last).count());
            last = now;
            gameSeconds = world.GetClock().time;
            // A scene loaded at the end of a frame is the active one when that frame is observed.
            if (const std::string active = world.Scenes().ActiveScene().Name(); active != scene) {
                scene = active;
                loadFrames.push_back(frameSeconds.size());
            }
        });
        if (application.Run() != 0) {
            state.SkipWithError("the story did not end with exit code 0");
            break;
        }
        wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
        state.SetIterationTime(wallSeconds);
        frames = frameSeconds.size();
        const auto worst = std::max_element(frameSeconds.begin(), frameSeconds.end());
        longest = *worst;
        longestFrame = static_cast<std::uint64_t>(worst - frameSeconds.begin()) + 1;
        loading = 0.0;
        for (std::size_t frame : loadFrames) {
            loading += frameSeconds[frame - 1];
            frameSeconds[frame - 1] = 0.0;
        }
    }
    std::filesystem::remove_all(folder);
    std::nth_element(frameSeconds.begin(), frameSeconds.begin() + frameSeconds.size() / 2, frameSeconds.end());
    state.counters["game_s"] = gameSeconds;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["times_real_time"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["longest_frame_ms"] = longest * 1e3;
    state.counters["longest_frame"] = static_cast<double>(longestFrame);
    state.counters["loading_frames_ms"] = loading * 1e3;
    state.counters["median_frame_us"] = frameSeconds.empty() ? 0.0 : frameSeconds[frameSeconds.size() / 2] * 1e6;
}
BENCHMARK(BM_FullStory)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace bl
