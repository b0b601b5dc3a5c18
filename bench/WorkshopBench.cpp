// One frame of the workshop (assets/scenes/Workshop.json) with every station live: the fan and the
// turntable spinning, the right hand holding the cart's joystick pushed forwards (so its two
// hooks call their three bindings every frame and the cart drives with its exhaust running), the
// hum and the pouring bottle's sound playing, its particles and the exhaust's simulated, the video
// keeping time, the pen's trail emitting, the flicker lamp's timer, the clock, the frame-rate
// readout and the portrait that turns to the player. Reports nanoseconds per frame and heap
// allocations per steady-state frame ("allocs_per_frame", which should read 0).
#include "bench/FrameMeasure.h"

#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/ParticleSystem.h"
#include "game/GamePlugin.h"
#include "toolkit/actions/CreateTrail.h"
#include "toolkit/actions/PlayContinuousSound.h"
#include "toolkit/actions/PlayVideo.h"
#include "toolkit/actions/RotateObject.h"
#include "toolkit/actions/ToggleParticle.h"
#include "toolkit/controls/XRJoystick.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

std::string AssetsFolderForBench() {
    if (const char* folder = std::getenv("BLACKLIGHT_ASSETS"); folder && *folder)
        return folder;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets").string();
}

template <class T> T* Part(World& world, const char* path) {
    GameObject* object = world.Find(path);
    return object ? object->GetComponent<T>() : nullptr;
}

struct WorkshopFrame {
    World world{GamePlugins()};
    std::string error;

    WorkshopFrame() {
        InstallSceneFiles(world, AssetsFolderForBench());
        if (!world.Scenes().LoadSceneNow("Workshop", &error))
            return;
        auto* fan = Part<RotateObject>(world, "Station 1 - Fan Lever/Fan");
        auto* turntable = Part<RotateObject>(world, "Station 2 - Speed Knob/Turntable");
        auto* hum = Part<PlayContinuousSound>(world, "Station 14 - Sound Bench/Machine");
        auto* pour = Part<ToggleParticle>(world, "Station 9 - Tilt Bottle/Bottle/Spout");
        auto* pourSound = Part<PlayContinuousSound>(world, "Station 9 - Tilt Bottle/Bottle/Spout");
        auto* video = Part<PlayVideo>(world, "Station 15 - Video Screen/Screen");
        auto* pen = Part<CreateTrail>(world, "Station 18 - Trail Pen/Pen");
        if (!fan || !turntable || !hum || !pour || !pourSound || !video || !pen) {
            error = "a station of the workshop is missing";
            return;
        }
        world.StepFrames(2, FrameTime);
        fan->Begin();
        turntable->SetSpeed(0.5f);
        hum->Play();
        pour->Play();
        pourSound->Play();
        video->Play();
        pen->StartTrail();

        // The right hand takes the joystick's ball and pushes it forwards a little.
        const GameObject* stick = world.Find("Station 5 - Cart Joystick/Joystick/Stick/Ball");
        if (!stick) {
            error = "the joystick has no ball";
            return;
        }
        const Vector3 ball = stick->GetTransform().Position();
        ScriptedInputSource& input = world.System<InputSystem>().Scripted();
        input.SetPose(InputDevice::Head, {0.0f, 1.6f, 0.0f}, math::Identity());
        input.SetPose(InputDevice::RightHand, ball, math::Identity());
        world.StepFrames(2, FrameTime);
        input.SetControl(InputDevice::RightHand, InputControl::Grip, 1.0f);
        world.StepFrames(2, FrameTime);
        input.SetPose(InputDevice::RightHand, ball + Vector3(0.0f, 0.0f, 0.03f), math::Identity());
        // Past the first seconds: particle pools full, trail at its length, timers under way.
        world.StepFrames(600, FrameTime);
    }

    /// Why the frame is not the one meant, or "" when it is.
    std::string Check() {
        if (!error.empty())
            return error;
        const auto* joystick = Part<XRJoystick>(world, "Station 5 - Cart Joystick/Joystick");
        if (!joystick || !joystick->IsSelected() || !(joystick->Value().y > 0.0f))
            return "the joystick is not held forwards";
        const auto* exhaust = Part<ParticleSystem>(world, "Station 5 - Cart Joystick/Cart/Exhaust");
        const auto* spout = Part<ParticleSystem>(world, "Station 9 - Tilt Bottle/Bottle/Spout");
        if (!exhaust || !exhaust->IsPlaying() || !spout || !spout->IsPlaying())
            return "the particles are not running";
        if (!Part<PlayContinuousSound>(world, "Station 14 - Sound Bench/Machine")->IsPlaying())
            return "the hum is not playing";
        return {};
    }
};

void BM_WorkshopFrameEveryStationLive(benchmark::State& state) {
    WorkshopFrame workshop;
    if (const std::string fault = workshop.Check(); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    bench::MeasureWorldFrames(state, workshop.world, FrameTime);
    if (const std::string fault = workshop.Check(); !fault.empty())
        state.SkipWithError(("after the run: " + fault).c_str());
}

} // namespace
} // namespace bl

BENCHMARK(bl::BM_WorkshopFrameEveryStationLive)->Unit(benchmark::kMicrosecond);
