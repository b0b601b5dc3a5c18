// The hands' user-interface pointing per frame: a world-space canvas of N buttons in a grid
// 2 m ahead, a near-far right hand and a ray left hand sweeping their rays across it (hovers
// begin and end), the right trigger pressed and released every half second (clicks). Reports the
// pointer module's cost per frame, a whole frame's, and heap allocations per steady-state frame.
#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XRRayInteractor.h"
#include "engine/xr/XRUIInputModule.h"
#include "game/GamePlugin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace bl;

struct MenuScene {
    World world{GamePlugins()};
    XRUIInputModule* module = nullptr;
    Transform* leftHand = nullptr;
    Transform* rightHand = nullptr;
    long long clicks = 0;

    explicit MenuScene(int buttons) {
        world.Scenes().CreateScene("Bench");
        world.CreateObject("XR Interaction Manager").AddComponent<XRInteractionManager>();
        module = &world.CreateObject("Event System").AddComponent<XRUIInputModule>();
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.GetTransform().SetPosition(Vector3(0, 1.5f, 2));
        canvas.GetTransform().SetLocalScale(Vector3(0.002f));
        canvas.AddComponent<Canvas>().renderMode = RenderMode::WorldSpace;
        // Eight columns of 200 × 80 units with gaps, rows around the canvas's centre.
        const int rows = (buttons + 7) / 8;
        for (int i = 0; i < buttons; ++i) {
            GameObject& object = world.CreateObject("Button " + std::to_string(i));
            object.GetTransform().SetParent(&canvas.GetTransform(), false);
            object.GetTransform().SetLocalPosition(
                Vector3(-875.0f + 250.0f * static_cast<float>(i % 8),
                        50.0f * static_cast<float>(rows - 1) - 100.0f * static_cast<float>(i / 8), 0));
            auto& rect = object.AddComponent<RectTransform>();
            rect.width = 200;
            rect.height = 80;
            object.AddComponent<Button>().onClick.Add([this] { ++clicks; });
        }
        GameObject& right = world.CreateObject("Right Hand");
        right.AddComponent<NearFarInteractor>().handedness = Handedness::Right;
        GameObject& left = world.CreateObject("Left Hand");
        left.AddComponent<XRRayInteractor>().handedness = Handedness::Left;
        rightHand = &right.GetTransform();
        leftHand = &left.GetTransform();
    }

    /// One frame of motion: both rays sweep left and right across the rows in 4 s, the right
    /// trigger goes down and up every half second.
    void Move(int frame) {
        const float phase = static_cast<float>(frame % 288) / 288.0f;
        const float yaw = -25.0f + 50.0f * (phase < 0.5f ? phase * 2.0f : 2.0f - phase * 2.0f);
        rightHand->SetPosition(Vector3(0.2f, 1.2f, 0.5f));
        rightHand->SetRotation(math::Euler(-13.0f, yaw, 0.0f));
        leftHand->SetPosition(Vector3(-0.2f, 1.2f, 0.5f));
        leftHand->SetRotation(math::Euler(-13.0f, -yaw, 0.0f));
        world.System<InputSystem>().Scripted().SetControl(InputDevice::RightHand, InputControl::Trigger,
                                                          (frame / 18) % 2 == 0 ? 0.0f : 1.0f);
    }
};

void BM_UiPointerModule(benchmark::State& state) {
    MenuScene scene(static_cast<int>(state.range(0)));
    int frame = 0;
    for (; frame < 300; ++frame) {
        scene.Move(frame);
        scene.world.Step(1.0f / 72.0f);
    }
    for (auto _ : state) {
        scene.Move(frame++);
        scene.module->OnUpdate(scene.world.GetClock());
    }
    state.counters["buttons"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_UiPointerModule)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_WorldFrameWithUiPointers(benchmark::State& state) {
    MenuScene scene(static_cast<int>(state.range(0)));
    int frame = 0;
    for (; frame < 300; ++frame) {
        scene.Move(frame);
        scene.world.Step(1.0f / 72.0f);
    }
    const long long clicksBefore = scene.clicks;
    const long long before = bench::AllocationCount();
    long long frames = 0;
    for (auto _ : state) {
        scene.Move(frame++);
        scene.world.Step(1.0f / 72.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
    state.counters["clicks"] = static_cast<double>(scene.clicks - clicksBefore);
    if (frames > 72 && scene.clicks == clicksBefore)
        state.SkipWithError("the sweeping trigger clicked nothing");
}
BENCHMARK(BM_WorldFrameWithUiPointers)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
