// How grab items cost as a room fills with them: a scene file of N items like the room's matchbox
// (a box collider, a light rigid body, a grab interactable, a drawer-storable item and grab sounds)
// resting apart on a floor, with the scene's interaction manager first in the file.
//
// BM_SleepingInteractablesFrame/N: one world frame once every item has fallen asleep, with two
// tracked hands (a touch and a ray interactor each) held still away from the items. The goal:
// N = 800 costs under 20 µs a frame more than N = 0. "asleep" counts the sleeping bodies.
//
// BM_InteractableSceneLoad/N: loading that scene (reading, building and enabling every
// component); "us_per_interactable" should stay flat (and under 25) from 10 to 10,000.
//
// BM_InteractableSceneUnload/N: unloading it again (loading the empty scene), once its items
// have settled and fallen asleep; "us_per_interactable" should stay flat from 1,000 to 30,000.
#include "bench/FrameMeasure.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRRayInteractor.h"
#include "game/GamePlugin.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace bl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float FrameTime = 1.0f / 72.0f;

/// An assets folder with the scene "Items" of `count` items on a floor, and an empty scene.
struct ItemScenes {
    fs::path root;
    explicit ItemScenes(int count) {
        root = fs::temp_directory_path() /
               ("blacklight-items-" + std::to_string(count) + "-" + std::to_string(::getpid()));
        fs::create_directories(root / "scenes");
        std::ofstream(root / "scenes" / "Empty.json") << R"({ "objects": [] })";
        std::ofstream out(root / "scenes" / "Items.json");
        out << R"({ "objects": [
  {"name": "XR Interaction Manager", "components": [{"type": "XRInteractionManager"}]},
  {"name": "Floor", "transform": {"position": [0, -0.05, 0]},
   "components": [{"type": "BoxCollider", "fields": {"size": [100, 0.1, 100]}}]})";
        // 0.3 m apart in rows of 40: no two items touch, each rests on the floor alone.
        for (int i = 0; i < count; ++i)
            out << ",\n  {\"name\": \"Item " << i << "\", \"transform\": {\"position\": ["
                << -6.0f + 0.3f * static_cast<float>(i % 40) << ", 0.02, " << 1.0f + 0.3f * static_cast<float>(i / 40)
                << R"(]}, "components": [
    {"type": "BoxCollider", "fields": {"size": [0.1, 0.04, 0.06]}},
    {"type": "Rigidbody", "fields": {"mass": 0.05}},
    {"type": "XRGrabInteractable"},
    {"type": "DrawerStorableItem"},
    {"type": "XRGrabSoundEvents"}]})";
        out << "\n] }\n";
    }
    ~ItemScenes() { fs::remove_all(root); }
};

void MakeHand(World& world, const std::string& name, Handedness hand, const Vector3& position) {
    GameObject& object = world.CreateObject(name);
    object.GetTransform().SetPosition(position);
    // Pointing back, away from the items.
    object.GetTransform().SetRotation(math::Euler(0.0f, 180.0f, 0.0f));
    object.AddComponent<XRDirectInteractor>().handedness = hand;
    object.AddComponent<XRRayInteractor>().handedness = hand;
}

void BM_SleepingInteractablesFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ItemScenes scenes(count);
    World world{GamePlugins()};
    InstallSceneFiles(world, scenes.root.string());
    std::string error;
    if (!world.Scenes().LoadSceneNow("Items", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MakeHand(world, "Left Hand", Handedness::Left, {-0.2f, 1.4f, -1.0f});
    MakeHand(world, "Right Hand", Handedness::Right, {0.2f, 1.4f, -1.0f});
    // Five seconds: the items settle and Bullet puts them to sleep.
    world.StepFrames(360, FrameTime);
    PhysicsSystem& physics = world.System<PhysicsSystem>();
    std::vector<Rigidbody*> bodies;
    world.FindAllOfType(bodies);
    auto asleep = [&] {
        int sleeping = 0;
        for (Rigidbody* body : bodies)
            sleeping += physics.IsSleeping(*body) ? 1 : 0;
        return sleeping;
    };
    if (asleep() != count) {
        state.SkipWithError("not every item fell asleep");
        return;
    }
    bench::MeasureWorldFrames(state, world, FrameTime);
    state.counters["asleep"] = asleep();
    if (asleep() != count)
        state.SkipWithError("an item woke up");
}
BENCHMARK(BM_SleepingInteractablesFrame)->Arg(0)->Arg(100)->Arg(800)->Unit(benchmark::kMicrosecond);

void BM_InteractableSceneLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ItemScenes scenes(count);
    World world{GamePlugins()};
    InstallSceneFiles(world, scenes.root.string());
    double total = 0;
    for (auto _ : state) {
        std::string error;
        const auto start = Clock::now();
        const bool loaded = world.Scenes().LoadSceneNow("Items", &error);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!loaded) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        world.Scenes().LoadSceneNow("Empty");
    }
    state.counters["us_per_interactable"] =
        total * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(count);
}
BENCHMARK(BM_InteractableSceneLoad)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_InteractableSceneUnload(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ItemScenes scenes(count);
    World world{GamePlugins()};
    InstallSceneFiles(world, scenes.root.string());
    double total = 0;
    for (auto _ : state) {
        std::string error;
        if (!world.Scenes().LoadSceneNow("Items", &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        // As a player leaves a room: its things at rest.
        world.StepFrames(180, FrameTime);
        const auto start = Clock::now();
        world.Scenes().LoadSceneNow("Empty");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["us_per_interactable"] =
        total * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(count);
}
BENCHMARK(BM_InteractableSceneUnload)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bl
