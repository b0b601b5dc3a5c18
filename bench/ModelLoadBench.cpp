// Loading every model the room will hold, headless on the none render device, as a run of the
// story would pay for it once the room is built from them:
// - BM_LoadAllModelsCold: a fresh world per iteration loads a scene that instantiates each of
//   assets/models/*.glb once (manual time around LoadSceneNow alone), so every model is read,
//   checked and turned into meshes, materials and textures;
// - BM_LoadAllModelsWarm: the same scene loaded again into the world that holds it, whose asset
//   cache has the models: only the objects are built.
// The scene lives in a temporary assets folder whose "models" links to the game's own.
// Counters: "models", "texture_MiB" (the bytes the textures hold in memory after the load: RGBA
// pixels once decoded, the file's compressed image otherwise), "vertex_MiB" (the meshes' vertex
// and index arrays).
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "engine/render/GltfModel.h"
#include "game/GamePlugin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace bl {
namespace {

namespace fs = std::filesystem;

std::string ModelsFolder() {
    if (const char* folder = std::getenv("BLACKLIGHT_ASSETS"); folder && *folder)
        return (fs::path(folder) / "models").string();
    return (fs::path(__FILE__).parent_path().parent_path() / "assets" / "models").string();
}

/// A temporary assets folder with scenes/AllModels.json, one instance of every model side by side.
struct AllModelsScene {
    fs::path root = fs::temp_directory_path() / ("blacklight-models-" + std::to_string(::getpid()));
    std::vector<std::string> models;

    AllModelsScene() {
        fs::create_directories(root / "scenes");
        std::error_code ignored;
        fs::create_directory_symlink(fs::absolute(ModelsFolder()), root / "models", ignored);
        for (const auto& entry : fs::directory_iterator(ModelsFolder()))
            if (entry.path().extension() == ".glb")
                models.push_back("models/" + entry.path().filename().string());
        std::sort(models.begin(), models.end());
        std::ofstream scene(root / "scenes" / "AllModels.json");
        scene << "{ \"objects\": [\n";
        for (std::size_t i = 0; i < models.size(); ++i)
            scene << (i ? ",\n" : "") << "  { \"template\": \"" << models[i] << "\", \"name\": \"Model " << i
                  << "\", \"transform\": { \"position\": [" << 3.0 * static_cast<double>(i) << ", 0, 0] } }";
        scene << "\n] }\n";
    }
    ~AllModelsScene() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

const AllModelsScene& Scene() {
    static const AllModelsScene scene;
    return scene;
}

template <class T> double BytesOf(const std::vector<T>& values) {
    return static_cast<double>(values.size() * sizeof(T));
}

double MeshBytes(const Mesh& mesh) {
    return BytesOf(mesh.Vertices()) + BytesOf(mesh.Normals()) + BytesOf(mesh.Uv()) + BytesOf(mesh.Indices()) +
           BytesOf(mesh.Tangents()) + BytesOf(mesh.BoneIndices()) + BytesOf(mesh.BoneWeights()) +
           BytesOf(mesh.BindPoses());
}

/// What the loaded models hold in memory, by kind.
void CountHeld(World& world, benchmark::State& state) {
    double textureBytes = 0, vertexBytes = 0;
    for (const std::string& name : Scene().models) {
        const std::shared_ptr<const GltfModel> model = world.Assets().Find<GltfModel>(name);
        if (!model)
            continue;
        for (const auto& texture : model->Textures())
            textureBytes += static_cast<double>(texture->HeldBytes());
        for (const auto& mesh : model->Meshes())
            vertexBytes += MeshBytes(*mesh);
    }
    state.counters["models"] = static_cast<double>(Scene().models.size());
    state.counters["texture_MiB"] = textureBytes / (1024.0 * 1024.0);
    state.counters["vertex_MiB"] = vertexBytes / (1024.0 * 1024.0);
}

void BM_LoadAllModelsCold(benchmark::State& state) {
    const std::string assets = Scene().root.string();
    for (auto _ : state) {
        World world(GamePlugins());
        InstallSceneFiles(world, assets);
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = world.Scenes().LoadSceneNow("AllModels", &error);
        const auto end = std::chrono::steady_clock::now();
        if (!loaded) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.PauseTiming();
        CountHeld(world, state);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAllModelsCold)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadAllModelsWarm(benchmark::State& state) {
    World world(GamePlugins());
    InstallSceneFiles(world, Scene().root.string());
    std::string error;
    if (!world.Scenes().LoadSceneNow("AllModels", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = world.Scenes().LoadSceneNow("AllModels", &error);
        const auto end = std::chrono::steady_clock::now();
        if (!loaded) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    CountHeld(world, state);
}
BENCHMARK(BM_LoadAllModelsWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bl
