// One frame of the gameplay scene as the player meets it after the first step of the chain: the
// room loaded from assets/scenes/EscapeRoom.json, the UV torch held in the right hand and switched
// on, its beam on the ceiling monster's mark with N extra UV-reactive quads (each with a thin
// collider, so each costs a line cast) spread on the ceiling around it, N = 0 and 100. The
// encounters gate every frame: the ceiling monster measures its mark and shows, its look gate
// tests the view (the player looks at the floor, so it never fires), the behind-you monster
// waits for it, the window lightning waits for that one. Against the same frame with the torch
// off. Reports nanoseconds per frame and heap allocations per steady-state frame
// ("allocs_per_frame", which should read 0).
#include "bench/AllocationCounter.h"

#include "engine/assembly/Primitives.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"
#include "game/BehindYouMonsterJumpscare.h"
#include "game/CeilingMonsterJumpscare.h"
#include "game/GamePlugin.h"
#include "game/UVFlashlight.h"
#include "game/UVReactive.h"
#include "game/WindowLightningJumpscare.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

/// $BLACKLIGHT_ASSETS when set, else the source tree's assets folder beside this file's folder.
std::string AssetsFolderForBench() {
    if (const char* folder = std::getenv("BLACKLIGHT_ASSETS"); folder && *folder)
        return folder;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets").string();
}

/// Where the player stands (tracking space is world space: the rig is at the origin).
const Vector3 Head{0.35f, 1.6f, -0.4f};
const Vector3 TorchOnTheDesk{1.39f, 0.8f, 2.0f};
const Vector3 HandRaised{0.5f, 1.25f, -0.2f};

struct EscapeRoomFrame {
    World world{GamePlugins()};
    std::string error;
    UVFlashlight* torch = nullptr;
    CeilingMonsterJumpscare* ceiling = nullptr;
    std::vector<UVReactive*> extra;

    EscapeRoomFrame(int extraSurfaces, bool on) {
        InstallSceneFiles(world, AssetsFolderForBench());
        if (!world.Scenes().LoadSceneNow("EscapeRoom", &error))
            return;
        torch = world.FindFirstOfType<UVFlashlight>();
        ceiling = world.FindFirstOfType<CeilingMonsterJumpscare>();
        if (!torch || !ceiling || !ceiling->uvRevealPoint) {
            error = "the room has no torch or no ceiling monster with a mark";
            return;
        }
        const Vector3 mark = ceiling->uvRevealPoint->Position();
        AddCeilingSurfaces(extraSurfaces, mark);

        // Take the torch from the desk, raise its beam onto the mark, switch it on (or not); the
        // head looks down at the floor ahead, away from the monster.
        ScriptedInputSource& input = world.System<InputSystem>().Scripted();
        input.SetPose(InputDevice::Head, Head, math::Euler(60.0f, 0.0f, 0.0f));
        input.SetPose(InputDevice::LeftHand, Head + Vector3(-0.25f, -0.5f, 0.2f), math::Identity());
        input.SetPose(InputDevice::RightHand, TorchOnTheDesk, math::Euler(0.0f, -90.0f, 0.0f));
        input.SetControl(InputDevice::RightHand, InputControl::Grip, 1.0f);
        world.StepFrames(5, FrameTime);
        input.SetPose(InputDevice::RightHand, HandRaised, math::LookRotation(mark - HandRaised));
        world.StepFrames(2, FrameTime);
        if (on) {
            input.SetControl(InputDevice::RightHand, InputControl::Trigger, 1.0f);
            world.StepFrames(2, FrameTime);
            input.SetControl(InputDevice::RightHand, InputControl::Trigger, 0.0f);
        }
        // The surfaces' reveal levels ease in over their first seconds: measure after that.
        world.StepFrames(400, FrameTime);
    }

    /// `count` 6 cm quads facing down on the ceiling, spread over a ring 0.15 m to 0.5 m around
    /// the mark (the ring leaves the line from the lens to the mark clear).
    void AddCeilingSurfaces(int count, const Vector3& mark) {
        Mesh& quad = world.System<RenderAssets>().PrimitiveMesh(PrimitiveType::Quad);
        Shader* reveal = Shader::Find(shaders::UVReveal);
        for (int i = 0; i < count; ++i) {
            const float fraction = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
            const float radius = std::sqrt(0.15f * 0.15f + fraction * (0.5f * 0.5f - 0.15f * 0.15f));
            const float turn = 2.399963f * static_cast<float>(i);
            GameObject& surface = world.CreateObject("Ceiling Smear");
            surface.GetTransform().SetPosition(
                {mark.x + radius * std::cos(turn), mark.y - 0.005f, mark.z + radius * std::sin(turn)});
            surface.GetTransform().SetRotation(math::Euler(-90.0f, 0.0f, 0.0f));
            surface.GetTransform().SetLocalScale(Vector3(0.06f));
            surface.AddComponent<MeshFilter>().mesh = &quad;
            surface.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create(world, reveal, "UV Smear"));
            surface.AddComponent<BoxCollider>().size = {1, 1, 0.1f};
            extra.push_back(&surface.AddComponent<UVReactive>());
        }
    }

    /// Why the frame is not the one meant, or "" when it is.
    std::string Check(bool on) const {
        if (!error.empty())
            return error;
        if (!torch->GrabInteractable() || !torch->GrabInteractable()->IsGrabbed())
            return "the torch is not held";
        if (torch->IsOn() != on)
            return on ? "the torch did not switch on" : "the torch is on";
        if (ceiling->HasFinished() || ceiling->State() != CeilingMonsterJumpscare::JumpscareState::WaitingForLook)
            return "the ceiling monster left its waiting state";
        if (ceiling->IsMonsterVisible() != on)
            return on ? "the lit mark does not show the monster" : "the monster shows in the dark";
        if (on)
            for (const UVReactive* surface : extra)
                if (!(surface->TargetReveal() > 0.0f))
                    return "a ceiling surface is outside the beam";
        return {};
    }
};

void Measure(benchmark::State& state, bool on) {
    const int count = static_cast<int>(state.range(0));
    EscapeRoomFrame room(count, on);
    if (const std::string fault = room.Check(on); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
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
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / countedFrames;
    if (const std::string fault = room.Check(on); !fault.empty())
        state.SkipWithError(("after the run: " + fault).c_str());
}

void BM_EscapeRoomFrameTorchOn(benchmark::State& state) {
    Measure(state, true);
}
void BM_EscapeRoomFrameTorchOff(benchmark::State& state) {
    Measure(state, false);
}
BENCHMARK(BM_EscapeRoomFrameTorchOn)->Arg(0)->Arg(100);
BENCHMARK(BM_EscapeRoomFrameTorchOff)->Arg(0)->Arg(100);

} // namespace
} // namespace bl
