// The behind-you encounter's per-frame cost in its two polling states, as one full frame of a
// world that holds it against the same world without it, among N static boxes (N = 10, 100,
// 1000) that the queries must walk past:
// - waiting for the UV reveal: the torch's beam strength at the note's mark (cone and line cast),
//   with the mark just outside the beam so the note never slides;
// - waiting for the look: the monster shown behind the player and looked at (visibility test with
//   viewport and line of sight) with a hold time that never runs out.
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
#include "game/BehindYouMonsterJumpscare.h"
#include "game/UVFlashlight.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

enum class Phase { None, UvReveal, MonsterLook };

struct BehindYouRoom {
    World world;
    BehindYouMonsterJumpscare* scare = nullptr;

    BehindYouRoom(int boxes, Phase phase) {
        world.Scenes().CreateScene("Bench");
        GameObject& head = world.CreateObject("Main Camera");
        head.GetTransform().SetPosition({0, 1.6f, 0});
        head.SetTag("MainCamera");
        head.AddComponent<Camera>();
        // Boxes along the floor, away from the lines the queries cast.
        for (int i = 0; i < boxes; ++i) {
            GameObject& box = world.CreateObject("Box");
            box.GetTransform().SetPosition({-2.0f + 0.004f * static_cast<float>(i), 0.05f, 1.0f});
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

        const Vector3 markAt{0, 1.3f, 2.2f};
        const Vector3 torchAt{0.3f, 1.2f, 0.3f};
        torchObject.GetTransform().SetPosition(torchAt);
        if (phase == Phase::None) {
            world.StepFrames(10, FrameTime);
            return;
        }
        GameObject& controller = world.CreateObject("Behind You Encounter");
        controller.SetActive(false);
        GameObject& mark = world.CreateObject("Note Mark");
        mark.GetTransform().SetPosition(markAt);
        GameObject& note = world.CreateObject("Note");
        note.GetTransform().SetPosition(markAt + Vector3(0, 0, 0.1f));
        GameObject& monster = world.CreateObject("Monster");
        monster.GetTransform().SetPosition({0, 0, -2});
        GameObject& body = world.CreateObject("Body");
        body.GetTransform().SetParent(&monster.GetTransform(), false);
        body.GetTransform().SetLocalPosition({0, 1.3f, 0});
        body.AddComponent<BoxCollider>().size = {0.5f, 1.2f, 0.3f};
        scare = &controller.AddComponent<BehindYouMonsterJumpscare>();
        scare->uvRevealPoint = &mark.GetTransform();
        scare->noteRoot = &note.GetTransform();
        scare->monsterRoot = &monster.GetTransform();
        scare->monsterFocusPoint = &body.GetTransform();
        scare->noteSlideDuration = 0.01f;
        scare->turnAroundHoldTime = 0.0f;
        // Looked at for ever without setting the attack off: the waiting frame is measured.
        scare->monsterLookHoldTime = 1e9f;
        controller.SetActive(true);
        if (phase == Phase::UvReveal) {
            // The mark in the cone's edge but below the threshold: measured, never lit.
            scare->uvRevealThreshold = 1.0f;
            torchObject.GetTransform().SetRotation(
                math::LookRotation(markAt + Vector3(0.3f, 0, 0) - torchAt));
        } else {
            torchObject.GetTransform().SetRotation(math::LookRotation(markAt - torchAt));
            world.StepFrames(5, FrameTime);
            head.GetTransform().SetRotation(
                math::LookRotation(body.GetTransform().Position() - Vector3(0, 1.6f, 0)));
        }
        // Starts, created sources and any one-time growth happen before measuring.
        world.StepFrames(10, FrameTime);
    }
};

void Measure(benchmark::State& state, Phase phase) {
    BehindYouRoom room(static_cast<int>(state.range(0)), phase);
    if (phase == Phase::UvReveal &&
        room.scare->CurrentState() != BehindYouMonsterJumpscare::SequenceState::WaitingForUvReveal)
        state.SkipWithError("the note is not waiting for the torch");
    if (phase == Phase::MonsterLook &&
        !(room.scare->CurrentState() == BehindYouMonsterJumpscare::SequenceState::WaitingForMonsterLook &&
          room.scare->MonsterLookTimer() > 0.0f))
        state.SkipWithError("the monster is not shown and looked at");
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

void BM_BehindYouWaitingForUvReveal(benchmark::State& state) {
    Measure(state, Phase::UvReveal);
}
void BM_BehindYouWaitingForMonsterLook(benchmark::State& state) {
    Measure(state, Phase::MonsterLook);
}
void BM_BehindYouRoomWithoutEncounter(benchmark::State& state) {
    Measure(state, Phase::None);
}
BENCHMARK(BM_BehindYouWaitingForUvReveal)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_BehindYouWaitingForMonsterLook)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_BehindYouRoomWithoutEncounter)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
} // namespace bl
