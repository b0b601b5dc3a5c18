// The UV light's per-frame cost: one full frame of a world with the torch switched on and N
// UV-reactive quads (each with its own thin collider) inside its beam, N = 10, 100, 1000, against
// the same world with the torch off. Each surface costs one line cast and, while its level moves,
// four material writes. Reports nanoseconds per frame and heap allocations per steady-state frame
// ("allocs_per_frame", which should read 0).
#include "bench/FrameMeasure.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/assembly/Primitives.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"
#include "engine/xr/XRGrabInteractable.h"
#include "game/GamePlugin.h"
#include "game/UVFlashlight.h"
#include "game/UVReactive.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

/// A torch at 1.2 m pointing along +z with a 70 degree spot beam, and `surfaces` 5 cm quads
/// spread over a disc 1.5 m across, 3 m ahead (the beam is 4.2 m across there).
struct LitWall {
    World world{GamePlugins()};
    UVFlashlight* torch = nullptr;
    std::vector<UVReactive*> surfaces;

    LitWall(int count, bool on) {
        world.Scenes().CreateScene("Bench");
        GameObject& torchObject = world.CreateObject("UV Torch");
        torchObject.GetTransform().SetPosition({0, 1.2f, 0});
        torchObject.AddComponent<XRGrabInteractable>();
        GameObject& lens = world.CreateObject("Lens");
        lens.GetTransform().SetParent(&torchObject.GetTransform(), false);
        Light& beam = lens.AddComponent<Light>();
        beam.type = LightType::Spot;
        beam.spotAngle = 70;
        torch = &torchObject.AddComponent<UVFlashlight>();
        torch->flashlightBeam = &beam;

        Mesh& quad = world.System<RenderAssets>().PrimitiveMesh(PrimitiveType::Quad);
        Shader* lit = Shader::Find(shaders::Lit);
        for (int i = 0; i < count; ++i) {
            // Points of a sunflower disc: evenly spread.
            const float radius =
                0.75f * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(count));
            const float turn = 2.399963f * static_cast<float>(i);
            GameObject& mark = world.CreateObject("Mark");
            mark.GetTransform().SetPosition({radius * std::cos(turn), 1.2f + radius * std::sin(turn), 3.0f});
            mark.GetTransform().SetLocalScale(Vector3(0.05f));
            mark.AddComponent<MeshFilter>().mesh = &quad;
            mark.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create(world, lit, "Paint"));
            mark.AddComponent<BoxCollider>().size = {1, 1, 0.1f};
            surfaces.push_back(&mark.AddComponent<UVReactive>());
        }
        world.StepFrames(2, FrameTime);
        if (on)
            torchObject.GetComponent<XRGrabInteractable>()->activated.Invoke(ActivateEventArgs{});
        // Starts and any one-time growth happen before measuring.
        world.StepFrames(10, FrameTime);
    }
};

void Measure(benchmark::State& state, bool on) {
    const int count = static_cast<int>(state.range(0));
    LitWall scene(count, on);
    if (on) {
        for (UVReactive* surface : scene.surfaces)
            if (!(surface->TargetReveal() > 0.0f)) {
                state.SkipWithError("a surface is outside the beam");
                return;
            }
    }
    bench::MeasureWorldFrames(state, scene.world, FrameTime, 200);
}

void BM_FrameWithUVTorchOn(benchmark::State& state) {
    Measure(state, true);
}
void BM_FrameWithUVTorchOff(benchmark::State& state) {
    Measure(state, false);
}
BENCHMARK(BM_FrameWithUVTorchOn)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_FrameWithUVTorchOff)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
} // namespace bl
