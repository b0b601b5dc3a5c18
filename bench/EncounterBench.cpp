// The staged encounters' per-frame cost, as one full frame of a world that holds them against the
// same world without them:
// - the ceiling monster while it waits for the look with its mark lit and the player looking at
//   it (torch beam strength with its line cast, the visibility test with viewport and line of
//   sight, show every frame; it has no renderers, so its hierarchy is searched again at every
//   show), among N static boxes (N = 10, 100, 1000) that the queries must
//   walk past;
// - the window lightning while it polls its key gate.
// Reports nanoseconds per frame and heap allocations per steady-state frame ("allocs_per_frame",
// which should read 0).
#include "bench/AllocationCounter.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "game/CeilingMonsterJumpscare.h"
#include "game/UVFlashlight.h"
#include "game/WindowLightningJumpscare.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

struct EncounterRoom {
    World world;
    CeilingMonsterJumpscare* ceiling = nullptr;

    EncounterRoom(int boxes, bool withEncounters) {
        world.Scenes().CreateScene("Bench");
        GameObject& head = world.CreateObject("Main Camera");
        head.GetTransform().SetPosition({0, 1.6f, 0});
        head.SetTag("MainCamera");
        head.AddComponent<Camera>();
        // Boxes along the floor, away from the lines the queries cast.
        for (int i = 0; i < boxes; ++i) {
            GameObject& box = world.CreateObject("Box");
            box.GetTransform().SetPosition({-2.0f + 0.004f * static_cast<float>(i), 0.05f, -1.0f});
            box.AddComponent<BoxCollider>().size = Vector3(0.02f);
        }
        auto& manager = world.CreateObject("XR Interaction Manager").AddComponent<XRInteractionManager>();
        auto& hand = world.CreateObject("Hand").AddComponent<XRDirectInteractor>();
        GameObject& torchObject = world.CreateObject("UV Torch");
        auto& grab = torchObject.AddComponent<XRGrabInteractable>();
        GameObject& lens = world.CreateObject("Lens");
        lens.GetTransform().SetParent(&torchObject.GetTransform(), false);
        Light& beam = lens.AddComponent<Light>();
        beam.type = LightType::Spot;
        beam.spotAngle = 40;
        auto& torch = torchObject.AddComponent<UVFlashlight>();
        torch.flashlightBeam = &beam;
        world.StepFrames(2, FrameTime);
        manager.SelectEnter(hand, grab);
        manager.ActivateEnter(hand, grab);
        manager.ActivateExit(hand, grab);
        manager.SelectExit(hand, grab);

        const Vector3 monsterAt{0, 2.8f, 4};
        torchObject.GetTransform().SetPosition({0.3f, 1.2f, 0.3f});
        torchObject.GetTransform().SetRotation(math::LookRotation(monsterAt - Vector3(0.3f, 1.2f, 0.3f)));
        head.GetTransform().SetRotation(math::LookRotation(monsterAt - Vector3(0, 1.6f, 0)));
        if (withEncounters) {
            GameObject& monster = world.CreateObject("Ceiling Monster");
            monster.GetTransform().SetPosition(monsterAt);
            monster.AddComponent<BoxCollider>().size = {0.5f, 0.3f, 1.0f};
            ceiling = &monster.AddComponent<CeilingMonsterJumpscare>();
            // Looked at for ever without setting the scare off: the waiting frame is measured.
            ceiling->lookHoldTime = 1e9f;
            GameObject& window = world.CreateObject("Window Lightning");
            window.AddComponent<WindowLightningJumpscare>();
        }
        // Starts, created sources and any one-time growth happen before measuring.
        world.StepFrames(10, FrameTime);
    }
};

void Measure(benchmark::State& state, bool withEncounters) {
    EncounterRoom room(static_cast<int>(state.range(0)), withEncounters);
    if (withEncounters && !(room.ceiling->IsMonsterVisible() && room.ceiling->LookTimer() > 0.0f))
        state.SkipWithError("the monster is not lit and looked at");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        room.world.Step(FrameTime);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.counters["ns_per_frame"] =
        std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());

    // Counted over extra frames, outside the benchmark library's bookkeeping around the loop.
    constexpr int countedFrames = 200;
    const long long before = bench::AllocationCount();
    room.world.StepFrames(countedFrames, FrameTime);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / countedFrames;
}

void BM_FrameWithWaitingEncounters(benchmark::State& state) {
    Measure(state, true);
}
void BM_FrameWithoutEncounters(benchmark::State& state) {
    Measure(state, false);
}
BENCHMARK(BM_FrameWithWaitingEncounters)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_FrameWithoutEncounters)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
} // namespace bl
