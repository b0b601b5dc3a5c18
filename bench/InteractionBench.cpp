// The interaction manager's per-frame cost: two tracked hands, each with a touch interactor and
// a ray interactor (4 interactors), among 200 grab interactables. The left hand sweeps along a
// row of balls so hovers start and end, the right hand holds one ball, and both rays point into
// the grid. Reports nanoseconds per frame and heap allocations per steady-state frame.
#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XRInteractionSystem.h"
#include "engine/xr/XRRayInteractor.h"
#include "game/GamePlugin.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bl;

struct InteractionScene {
    World world{GamePlugins()};
    XRInteractionManager* manager = nullptr;
    Transform* leftHand = nullptr;
    Transform* rightHand = nullptr;
    XRGrabInteractable* held = nullptr;

    InteractionScene() {
        world.Scenes().CreateScene("Bench");
        manager = &world.CreateObject("XR Interaction Manager").AddComponent<XRInteractionManager>();
        for (int i = 0; i < 200; ++i) {
            // A 20 x 10 grid of balls 0.2 m apart in front of the player.
            GameObject& ball = world.CreateObject("Ball " + std::to_string(i));
            ball.GetTransform().SetPosition(Vector3(-2.0f + 0.2f * (i % 20), 1.0f + 0.2f * (i / 20), 1.0f));
            ball.AddComponent<SphereCollider>().radius = 0.05f;
            ball.AddComponent<Rigidbody>().useGravity = false;
            XRGrabInteractable& grab = ball.AddComponent<XRGrabInteractable>();
            if (i == 105)
                held = &grab;
        }
        leftHand = &MakeHand("Left Hand", Handedness::Left);
        rightHand = &MakeHand("Right Hand", Handedness::Right);
        rightHand->SetPosition(held->GetTransform().Position());
        manager->SelectEnter(*rightHand->GetGameObject().GetComponent<XRDirectInteractor>(), *held);
    }

    Transform& MakeHand(const std::string& name, Handedness hand) {
        GameObject& object = world.CreateObject(name);
        auto& direct = object.AddComponent<XRDirectInteractor>();
        direct.handedness = hand;
        direct.selectActionTrigger = InputTriggerType::StateChange; // keep the requested grab
        object.AddComponent<XRRayInteractor>().handedness = hand;
        return object.GetTransform();
    }

    /// One frame of hand motion: the left hand slides along the bottom row and back.
    void MoveHands(int frame) {
        const float phase = static_cast<float>(frame % 240) / 240.0f;
        const float x = -2.0f + 3.8f * (phase < 0.5f ? phase * 2.0f : 2.0f - phase * 2.0f);
        leftHand->SetPosition(Vector3(x, 1.0f, 0.95f));
        leftHand->SetRotation(math::Euler(10.0f * phase, 0.0f, 0.0f));
        rightHand->SetPosition(Vector3(0.0f, 2.0f + 0.1f * phase, 0.9f));
    }
};

void BM_InteractionManagerFrame(benchmark::State& state) {
    InteractionScene scene;
    XRInteractionSystem& system = scene.world.System<XRInteractionSystem>();
    int frame = 0;
    // Warm up until every list has reached its working size.
    for (; frame < 480; ++frame) {
        scene.MoveHands(frame);
        system.Interaction();
    }
    long long hovers = 0;
    const long long before = bench::AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        scene.MoveHands(frame++);
        system.Interaction();
        hovers += static_cast<long long>(scene.leftHand->GetGameObject()
                                             .GetComponent<XRDirectInteractor>()
                                             ->InteractablesHovered()
                                             .size());
        ++frames;
    }
    const long long allocations = bench::AllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["hovered_per_frame"] = static_cast<double>(hovers) / static_cast<double>(frames);
    if (!scene.held->IsSelected())
        state.SkipWithError("the held ball was dropped");
}
BENCHMARK(BM_InteractionManagerFrame)->Unit(benchmark::kMicrosecond);

void BM_WorldFrameWithInteraction(benchmark::State& state) {
    InteractionScene scene;
    int frame = 0;
    for (; frame < 480; ++frame) {
        scene.MoveHands(frame);
        scene.world.Step(1.0f / 72.0f);
    }
    const long long before = bench::AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        scene.MoveHands(frame++);
        scene.world.Step(1.0f / 72.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_WorldFrameWithInteraction)->Unit(benchmark::kMicrosecond);

} // namespace
