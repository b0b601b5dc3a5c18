// How tearing down, unloading, destroying and loading grow with the number of objects: each
// figure per 1,000 objects ("ms_per_1000_objects") should stay flat from 1,000 to 100,000.
#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace bl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// A component with destroy hooks to run, as most objects have.
class Marker final : public Component {
public:
    // Both callbacks bump the same counter, so a destroyed marker costs real calls and a memory
    // write rather than an empty hook.
    int hooks = 0;
    void OnDisable() override { ++hooks; }
    void OnDestroy() override { ++hooks; }
};

/// A component with the kinds of field a scene file sets: values, a reference and a hook.
class ScaleProbe final : public Component {
public:
    float ratio = 0;
    Vector3 offset{0.0f};
    std::string label;
    Ref<GameObject> neighbour;
    CallbackList<float> OnChange;
    int absorbed = 0;
    void Absorb(float) { ++absorbed; }

    // The names registered here are the keys and the operation name that the scene text from
    // ScaleScenes uses, so a rename has to be made in both places.
    static void Reflect(TypeBuilder<ScaleProbe>& type) {
        type.Field("ratio", &ScaleProbe::ratio)
            .Field("offset", &ScaleProbe::offset)
            .Field("label", &ScaleProbe::label)
            .Field("neighbour", &ScaleProbe::neighbour)
            .Field("OnChange", &ScaleProbe::OnChange)
            .Operation("Absorb", &ScaleProbe::Absorb);
    }
};

void FillFlat(World& world, int roots) {
    for (int i = 0; i < roots; ++i)
        world.CreateObject("Root").AddComponent<Marker>();
}

/// Seconds per iteration as the benchmark's time, and the same per 1,000 objects.
void Report(benchmark::State& state, double seconds, int objects) {
    // The total covers all iterations, so it is divided by their number and then by the objects in
    // thousands: 0.5 s over 10 iterations of 10,000 objects is 500 ms, 50 ms each, 5 ms per 1,000.
    state.counters["ms_per_1000_objects"] =
        seconds * 1e3 / static_cast<double>(state.iterations()) / (objects / 1000.0);
}

void BM_WorldTeardownFlatRoots(benchmark::State& state) {
    const int roots = static_cast<int>(state.range(0));
    double total = 0;
    for (auto _ : state) {
        // The world lives on the heap so that its destructor runs at the reset, between the two
        // clock readings, with the building left outside them.
        auto world = std::make_unique<World>();
        world->Scenes().CreateScene("Bench");
        FillFlat(*world, roots);
        const auto start = Clock::now();
        world.reset();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    Report(state, total, roots);
}

void BM_SceneUnloadFlatRoots(benchmark::State& state) {
    const int roots = static_cast<int>(state.range(0));
    World world;
    world.Scenes().RegisterScene("Flat", "flat");
    world.Scenes().RegisterScene("Empty", "empty");
    // The builder receives the registered path, not the scene's name. "flat" fills the object list
    // with detached roots, and any other path succeeds with an empty list.
    world.Scenes().SetBuilder([roots](World& w, const std::string& path,
                                      std::vector<std::unique_ptr<GameObject>>& objects, std::string&) {
        if (path == "flat")
            for (int i = 0; i < roots; ++i)
                objects.emplace_back(w.CreateDetachedObject("Root"))->AddComponent<Marker>();
        return true;
    });
    double total = 0;
    for (auto _ : state) {
        // Building the roots stays outside the timing. From the second iteration on, this load
        // replaces the empty scene.
        world.Scenes().LoadSceneNow("Flat");
        const auto start = Clock::now();
        world.Scenes().LoadSceneNow("Empty"); // unloads the flat one
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    Report(state, total, roots);
}

void BM_DestroyBatchFlatRoots(benchmark::State& state) {
    const int roots = static_cast<int>(state.range(0));
    World world;
    world.Scenes().CreateScene("Bench");
    std::vector<GameObject*> made;
    double total = 0;
    for (auto _ : state) {
        // The pointers left from the last iteration refer to objects already destroyed, so they go
        // first. The vector keeps its capacity for the next batch.
        made.clear();
        for (int i = 0; i < roots; ++i) {
            made.push_back(&world.CreateObject("Root"));
            made.back()->AddComponent<Marker>();
        }
        // The timing covers both the Destroy calls and the step that completes them.
        const auto start = Clock::now();
        for (GameObject* object : made)
            world.Destroy(object);
        world.Step(1.0f / 72.0f); // the end of the frame frees the batch
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    Report(state, total, roots);
}

/// An assets folder with a scene of `objects` objects in groups of ten (a root and nine
/// children, each child with a probe referring to its neighbour and bound to its root's probe),
/// and an empty scene.
struct ScaleScenes {
    fs::path root;
    explicit ScaleScenes(int objects) {
        // The object count and the process id in the folder name keep sizes and simultaneous runs
        // from overwriting each other's files.
        root = fs::temp_directory_path() /
               ("blacklight-scale-" + std::to_string(objects) + "-" + std::to_string(::getpid()));
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        // The temporary stream closes at the end of this statement; the larger file's stream
        // closes when the constructor returns, so both are complete before a load reads them.
        std::ofstream(root / "scenes" / "Empty.json") << R"({ "objects": [] })";
        std::ofstream out(root / "scenes" / "Scale.json");
        out << R"({ "objects": [)";
        // Each group takes ten from the count, its root being the first: 1,000 objects make groups
        // 0 to 99.
        for (int group = 0; group * 10 < objects; ++group) {
            const std::string name = "Group" + std::to_string(group);
            out << (group ? ",\n" : "\n") << R"({ "name": ")" << name << R"(", "transform": { "position": [)"
                << group % 100 << R"(, 0, 1] }, "components": [ { "type": "ScaleProbe" } ], "children": [)";
            // Item names repeat in every group, so references carry the group's name, as in
            // "Group3/Item2". Each item refers to the one before it and Item1 to Item9, closing a
            // ring; that needs full groups, hence counts that are multiples of ten.
            for (int child = 1; child < 10 && group * 10 + child < objects; ++child)
                out << (child > 1 ? ", " : "") << R"({ "name": "Item)" << child
                    << R"(", "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0] }, "components": [
  { "type": "ScaleProbe", "fields": { "ratio": 0.5, "offset": [1, 0, 0], "label": "item",
    "neighbour": { "object": ")"
                    << name << "/Item" << (child > 1 ? child - 1 : 9) << R"(" },
    "OnChange": [ { "target": { "object": ")"
                    << name << R"(", "component": "ScaleProbe" }, "operation": "Absorb" } ] } } ] })";
            out << "] }";
        }
        out << "\n] }\n";
    }
    ~ScaleScenes() { fs::remove_all(root); }
};

void BM_SceneFileLoad(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    // The scene file names its components by this string, so the type is registered before
    // anything is loaded.
    TypeRegistry::Get().Register<ScaleProbe>("ScaleProbe");
    // Declared before the world, the folder is removed only after the world is gone.
    ScaleScenes scenes(objects);
    World world;
    InstallSceneFiles(world, scenes.root.string());
    double total = 0;
    for (auto _ : state) {
        std::string error;
        const auto start = Clock::now();
        const bool loaded = world.Scenes().LoadSceneNow("Scale", &error);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!loaded) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        // Going back to the empty scene untimed keeps the unloading of the big scene out of the
        // next measured load.
        world.Scenes().LoadSceneNow("Empty");
    }
    Report(state, total, objects);
}

void ObjectCounts(benchmark::internal::Benchmark* benchmark) {
    for (int objects : {1000, 3000, 10000, 30000, 100000})
        benchmark->Arg(objects);
    // With manual time the library uses what each iteration passes to SetIterationTime, so a
    // benchmark given these arguments must call it in every iteration; the setup around the
    // measured part then doesn't count.
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WorldTeardownFlatRoots)->Apply(ObjectCounts);
BENCHMARK(BM_SceneUnloadFlatRoots)->Apply(ObjectCounts);
BENCHMARK(BM_DestroyBatchFlatRoots)->Apply(ObjectCounts);
BENCHMARK(BM_SceneFileLoad)->Apply(ObjectCounts);

} // namespace
} // namespace bl
