// A headset frame's cost on each graphics binding, against the OpenXR runtime named by the
// environment (the test runtime: `eval "$(../shared/openxr-runtime/build.sh DEST)"` first, under
// xvfb-run). Each iteration is one whole session of the program (app::Application with --xr and
// --xr-graphics) in the escape room; the first WarmFrames frames are left out. Reported per
// measured frame:
// - the benchmark's time: the frame's own work on the main thread (input, the world's step with
//   both eyes drawn, on Vulkan the wait for OpenGL and the blits, the frame's end and the
//   window's mirror), without the waits for the runtime's frame timing (OpenXrHostStats);
// - "cpu_ms_per_frame": processor time of the whole process, every thread (Mesa's rasteriser
//   threads, the in-process runtime's compositor);
// - "allocs_per_frame": heap allocations through operator new (the program's and the C++ parts
//   of the loaders; the runtime and the drivers allocate with malloc, uncounted).
// Without a display or a runtime it says so and skips.
#include "bench/AllocationCounter.h"

#include "app/Application.h"
#include "app/Options.h"
#include "engine/xrruntime/OpenXrHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace bl {
namespace {

constexpr std::uint64_t WarmFrames = 10;
constexpr std::uint64_t MeasuredFrames = 60;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_XrFrame(benchmark::State& state, const char* graphics) {
    const char* display = std::getenv("DISPLAY");
    const char* runtime = std::getenv("XR_RUNTIME_JSON");
    if (!display || !*display || !runtime || !*runtime) {
        state.SkipWithError("needs a display and an OpenXR runtime: run under xvfb-run after "
                            "eval \"$(../shared/openxr-runtime/build.sh DEST)\"");
        return;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("blacklight-xr-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    double work = 0, cpu = 0, allocations = 0, frames = 0;
    for (auto _ : state) {
        app::Options options;
        options.xr = true;
        options.xrGraphics = graphics;
        options.scene = "EscapeRoom";
        options.frames = static_cast<int>(WarmFrames + MeasuredFrames);
        options.prefs = (folder / "prefs.json").string();
        options.assets = (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets").string();
        app::Application application(options);
        std::uint64_t seen = 0;
        double workStart = 0, cpuStart = 0, workEnd = 0, cpuEnd = 0;
        long long allocationsStart = 0, allocationsEnd = 0;
        application.SetFrameObserver([&](World&) {
            ++seen;
            const OpenXrHost* headset = application.Headset();
            if (!headset || (seen != WarmFrames && seen != WarmFrames + MeasuredFrames))
                return;
            (seen == WarmFrames ? workStart : workEnd) = headset->Stats().frameWorkSeconds;
            (seen == WarmFrames ? cpuStart : cpuEnd) = ProcessCpuSeconds();
            (seen == WarmFrames ? allocationsStart : allocationsEnd) = bench::AllocationCount();
        });
        if (application.Run() != 0 || seen != WarmFrames + MeasuredFrames) {
            state.SkipWithError("the headset run failed");
            break;
        }
        const double measured = static_cast<double>(MeasuredFrames);
        state.SetIterationTime((workEnd - workStart) / measured);
        work += workEnd - workStart;
        cpu += cpuEnd - cpuStart;
        allocations += static_cast<double>(allocationsEnd - allocationsStart);
        frames += measured;
    }
    std::filesystem::remove_all(folder);
    if (frames > 0) {
        state.counters["work_ms_per_frame"] = work * 1e3 / frames;
        state.counters["cpu_ms_per_frame"] = cpu * 1e3 / frames;
        state.counters["allocs_per_frame"] = allocations / frames;
    }
}

BENCHMARK_CAPTURE(BM_XrFrame, opengl, "opengl")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_XrFrame, vulkan, "vulkan")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace
} // namespace bl
