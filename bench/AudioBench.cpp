// Audio costs: the CPU time to mix one second of game audio with 16 sources through the capture
// device (OpenAL Soft's loopback mixer, 48 kHz stereo, four of the sources with cave reverb), and
// the audio world's cost per frame with 16 sources on the none device, each with the heap
// allocations of a steady-state frame ("allocs_per_frame", which should read 0).
#include "bench/AllocationCounter.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CaptureAudioDevice.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;
constexpr int FramesPerSecond = 72;
constexpr int SourceCount = 16;

std::shared_ptr<const AudioClip> Tone(float hertz) {
    constexpr int rate = 48000;
    std::vector<float> samples(rate * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.2f * std::sin(2.0f * 3.14159265f * hertz * static_cast<float>(i) / rate);
    return AudioClip::FromSamples("tone", rate, 1, std::move(samples));
}

/// A listener and 16 looping sources around it, half of them 3D, every fourth in a cave.
void BuildScene(World& world) {
    world.Scenes().CreateScene("Bench");
    world.CreateObject("Head").AddComponent<AudioListener>();
    for (int i = 0; i < SourceCount; ++i) {
        GameObject& object = world.CreateObject("Speaker");
        const float angle = static_cast<float>(i) * 0.39f;
        object.GetTransform().SetPosition(Vector3(std::cos(angle) * 3.0f, 0.0f, std::sin(angle) * 3.0f));
        if (i % 4 == 0)
            object.AddComponent<AudioReverbFilter>().reverbPreset = AudioReverbPreset::Cave;
        auto& source = object.AddComponent<AudioSource>();
        source.playOnAwake = false;
        source.clip = Tone(200.0f + 37.0f * static_cast<float>(i));
        source.loop = true;
        source.spatialBlend = i % 2 ? 1.0f : 0.0f;
        source.pitch = 0.8f + 0.025f * static_cast<float>(i);
        source.Play();
    }
}

double AllocationsPerFrame(World& world, int frames) {
    const long long before = bench::AllocationCount();
    world.StepFrames(frames, FrameTime);
    return static_cast<double>(bench::AllocationCount() - before) / frames;
}

/// One iteration is one second of game audio (72 frames) mixed through the loopback device.
void BM_CaptureMixSecondWith16Sources(benchmark::State& state) {
    World world;
    BuildScene(world);
    std::string error;
    auto capture = CaptureAudioDevice::Open({}, error);
    if (!capture) {
        state.SkipWithError(error.c_str());
        return;
    }
    world.System<AudioSystem>().SetDevice(std::move(capture));
    world.StepFrames(10, FrameTime);
    for (auto _ : state)
        world.StepFrames(FramesPerSecond, FrameTime);
    state.counters["allocs_per_frame"] = AllocationsPerFrame(world, 200);
}
BENCHMARK(BM_CaptureMixSecondWith16Sources)->Unit(benchmark::kMillisecond);

/// One iteration is one frame of the world with 16 sources playing on the none device, and a
/// one-shot started and ended now and then.
void BM_AudioSystemFrameWith16Sources(benchmark::State& state) {
    World world;
    BuildScene(world);
    AudioSource* first = world.System<AudioSystem>().Sources().front();
    const auto click = Tone(1000.0f);
    world.StepFrames(10, FrameTime);
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (++frame % 36 == 0)
            first->PlayOneShot(click, 0.5f);
        world.Step(FrameTime);
    }
    const double elapsed =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_frame"] = elapsed / static_cast<double>(state.iterations());
    long long before = bench::AllocationCount();
    for (int i = 0; i < 360; ++i) {
        if (i % 36 == 0)
            first->PlayOneShot(click, 0.5f);
        world.Step(FrameTime);
    }
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / 360;
}
BENCHMARK(BM_AudioSystemFrameWith16Sources);

} // namespace
} // namespace bl
