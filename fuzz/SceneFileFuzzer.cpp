// Scene and template files. Each input is loaded as a scene file (built detached, as a scene
// load does before anything enters the world) and as a template instantiated into a live world
// (its components created and enabled). Either ends in a clean load or in one error that names
// the file; the scene's own templates are beside it, so scene inputs may use them.
#include "FuzzSupport.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "game/GamePlugin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string scenePath;
std::string templatePath;
bl::World* world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path root = bl::fuzz::ScratchFolder();
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "templates");
    // The game's templates, so that a scene input naming "Key" builds it.
    for (const auto& entry : fs::directory_iterator(fs::path(BLACKLIGHT_FUZZ_ASSETS) / "templates"))
        fs::copy_file(entry.path(), root / "templates" / entry.path().filename());
    // Asset fields (sounds, materials, clips) resolve against the game's own files.
    for (const char* folder : {"audio", "materials", "animation", "textures"})
        fs::create_directory_symlink(fs::path(BLACKLIGHT_FUZZ_ASSETS) / folder, root / folder);
    scenePath = (root / "scenes" / "Fuzz.json").string();
    templatePath = (root / "templates" / "Fuzz.json").string();
    // Lives for the whole run: a world per input would make Bullet's set-up dominate.
    world = new bl::World(bl::GamePlugins(), 1);
    bl::InstallSceneFiles(*world, root.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bl::fuzz::WriteWholeFile(scenePath, data, size);
    bl::fuzz::WriteWholeFile(templatePath, data, size);

    std::vector<std::unique_ptr<bl::GameObject>> objects;
    std::string error;
    const bool built = bl::BuildSceneFile(*world, scenePath, objects, error);
    bl::fuzz::CheckRefused(built, "the scene file");
    if (!built) {
        if (!objects.empty() || !error.starts_with(scenePath)) {
            std::fprintf(stderr, "a refused scene left objects or did not name its file: %s\n", error.c_str());
            std::abort();
        }
    }
    objects.clear();

    // A template is read once per world; each input is a new file under the same name.
    bl::ClearTemplateCache(*world);
    bl::GameObject* root = bl::Instantiate(*world, "Fuzz");
    bl::fuzz::CheckRefused(root != nullptr, "the template file");
    if (root)
        world->DestroyImmediate(root);
    return 0;
}
