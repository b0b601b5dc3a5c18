// Asset loading costs:
// - the gameplay room's cold load: a fresh world built from the game's plugins, its scene files
//   installed, then LoadSceneNow("EscapeRoom"), timed per load (manual time around the load
//   alone); every iteration makes a new world, so nothing comes from an asset cache;
// - its warm load: the same room loaded again into the world that holds it, whose asset cache
//   already has its sounds, animations and templates (the old room is unloaded in the same call);
// - the resident memory a one-hour sound costs: a one-hour mono 48 kHz FLAC file is written with
//   libsndfile into a temporary assets folder, loaded through the world's asset cache into an
//   AudioSource and played for a second of game time, on the none device (timing only) and on
//   the capture device (mixed through OpenAL Soft's loopback, so the sound is decoded as it
//   plays). "resident_MiB" is the process's resident size growth (/proc/self/statm) from before
//   the load until the clip has played that second. "allocs_per_frame" counts the heap
//   allocations of the next 144 frames as it plays on (which should read 0).
#include "bench/AllocationCounter.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CaptureAudioDevice.h"
#include "engine/core/AssetCache.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "game/GamePlugin.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bl {
namespace {

namespace fs = std::filesystem;

constexpr float FrameTime = 1.0f / 72.0f;

/// $BLACKLIGHT_ASSETS when set, else the source tree's assets folder beside this file's folder.
std::string AssetsFolderForBench() {
    if (const char* folder = std::getenv("BLACKLIGHT_ASSETS"); folder && *folder)
        return folder;
    return (fs::path(__FILE__).parent_path().parent_path() / "assets").string();
}

/// Resident set size of this process, MiB.
double ResidentMebibytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_EscapeRoomColdLoad(benchmark::State& state) {
    const std::string assets = AssetsFolderForBench();
    for (auto _ : state) {
        World world(GamePlugins());
        InstallSceneFiles(world, assets);
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = world.Scenes().LoadSceneNow("EscapeRoom", &error);
        const auto end = std::chrono::steady_clock::now();
        if (!loaded) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_EscapeRoomColdLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EscapeRoomWarmLoad(benchmark::State& state) {
    World world(GamePlugins());
    InstallSceneFiles(world, AssetsFolderForBench());
    std::string error;
    if (!world.Scenes().LoadSceneNow("EscapeRoom", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = world.Scenes().LoadSceneNow("EscapeRoom", &error);
        const auto end = std::chrono::steady_clock::now();
        if (!loaded) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_EscapeRoomWarmLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

/// A temporary assets folder holding audio/hour.flac: one hour of a quiet 220 Hz tone, mono,
/// 48 kHz, 16 bits. Written once per process (it takes a few seconds), removed at exit.
struct HourLongSound {
    fs::path root = fs::temp_directory_path() / ("blacklight-hour-" + std::to_string(::getpid()));
    std::string error;

    HourLongSound() {
        fs::create_directories(root / "audio");
        SF_INFO info{};
        info.samplerate = 48000;
        info.channels = 1;
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open((root / "audio" / "hour.flac").c_str(), SFM_WRITE, &info);
        if (!file) {
            error = std::string("cannot write the hour-long sound: ") + sf_strerror(nullptr);
            return;
        }
        double level = 0.0;
        sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof(level));
        // 220 whole periods per second: every second is the same block.
        std::vector<float> block(48000);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = 0.2f * std::sin(2.0f * 3.14159265f * 220.0f * static_cast<float>(i) / 48000.0f);
        for (int second = 0; second < 3600; ++second)
            sf_writef_float(file, block.data(), static_cast<sf_count_t>(block.size()));
        sf_close(file);
    }
    ~HourLongSound() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

void BM_HourLongClipResident(benchmark::State& state) {
    const bool capture = state.range(0) != 0;
    static const HourLongSound sound;
    if (!sound.error.empty()) {
        state.SkipWithError(sound.error.c_str());
        return;
    }
    double growth = 0;
    double allocations = 0;
    for (auto _ : state) {
        World world(GamePlugins());
        world.Assets().SetFolder(sound.root.string());
        world.Scenes().CreateScene("Bench");
        if (capture) {
            std::string error;
            auto device = CaptureAudioDevice::Open({}, error);
            if (!device) {
                state.SkipWithError(error.c_str());
                return;
            }
            world.System<AudioSystem>().SetDevice(std::move(device));
        }
        const double before = ResidentMebibytes();
        std::string error;
        std::shared_ptr<const AudioClip> clip = world.Assets().Load<AudioClip>("audio/hour.flac", error);
        if (!clip) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto& source = world.CreateObject("Music").AddComponent<AudioSource>();
        source.playOnAwake = false;
        source.clip = clip;
        source.Play();
        world.StepFrames(72, FrameTime);
        growth = ResidentMebibytes() - before;
        const long long allocationsBefore = bench::AllocationCount();
        world.StepFrames(144, FrameTime);
        allocations = static_cast<double>(bench::AllocationCount() - allocationsBefore) / 144.0;
        benchmark::DoNotOptimize(source.Time());
    }
    state.counters["resident_MiB"] = growth;
    state.counters["allocs_per_frame"] = allocations;
}
BENCHMARK(BM_HourLongClipResident)
    ->ArgName("capture")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bl
