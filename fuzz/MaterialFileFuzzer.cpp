// Material files: each input is read as a material file through a world's asset cache, beside
// the game's own textures, so that its "textures" may name real images, missing ones and paths
// out of the folder. Each read ends in a description whose every texture is an image, or in one
// error that names the file; an accepted file then makes a material.
#include "FuzzSupport.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderPlugin.h"
#include "engine/render/Texture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* const Name = "materials/Fuzz.json";
std::string path;
bl::World* world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path root = bl::fuzz::ScratchFolder();
    fs::create_directories(root / "materials");
    fs::create_directory_symlink(fs::path(BLACKLIGHT_FUZZ_ASSETS) / "textures", root / "textures");
    path = (root / Name).string();
    // Lives for the whole run; the cache is emptied after each input.
    world = new bl::World({&bl::RenderPlugin()}, 1);
    world->Assets().SetFolder(root.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bl::fuzz::WriteWholeFile(path, data, size);
    std::string error;
    auto material = world->Assets().Load<bl::MaterialFile>(Name, error);
    if (!material && std::getenv("BLACKLIGHT_FUZZ_LOG"))
        std::fprintf(stderr, "%s\n", error.c_str());
    if (!material && error.find(Name) == std::string::npos) {
        std::fprintf(stderr, "refusal that does not name %s: %s\n", Name, error.c_str());
        std::abort();
    }
    if (material) {
        for (const auto& [property, texture] : material->Textures())
            if (!texture || texture->Pixels().size() != std::size_t(texture->Width()) * texture->Height() * 4) {
                std::fprintf(stderr, "an accepted material's %s is no image\n", property.c_str());
                std::abort();
            }
        bl::Material* made = material->CreateMaterial(*world);
        world->System<bl::RenderAssets>().DestroyImmediate(*made);
    }
    bl::fuzz::CheckRefused(material != nullptr, "the material file");
    world->Assets().Clear();
    return 0;
}
