/*
 * Supplies the one Plugin object through which the render component types reach the type registry
 * and a world gets its render systems and asset loaders. RegisterTypes touches only the shared
 * registry, while Install works on the world it is given, adding the systems first and the loaders
 * after them. Some loaders read a file themselves; those for templates and animation clips go back
 * through the same cache.
 */
#include "engine/render/RenderPlugin.h"

#include "engine/core/World.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/VideoClip.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/VideoPlayer.h"
#include "engine/render/Renderer.h"
#include "engine/render/GltfModel.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"

namespace bl {

namespace {

void RegisterTypes() {
    auto& registry = TypeRegistry::Get();
    registry.Register<Renderer>("Renderer");
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<Light>("Light");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<VideoPlayer>("VideoPlayer");
}

void Install(World& world) {
    world.AddSystem<RenderAssets>();
    world.AddSystem<RenderSystem>();
    AssetCache& assets = world.Assets();
    // The lambda holds a reference to the world's own cache, so it must not be kept longer than
    // that cache.
    assets.AddLoaderFunction<MaterialFile>(
        [&assets](const std::string& name, const std::string& file, std::string& error) {
            return MaterialFile::Read(assets, name, file, error);
        });
    world.Assets().AddLoaderFunction<VideoClip>(&VideoClip::Read);
    // Models: their node trees serve as templates and their animations as clips.
    assets.AddLoaderFunction<Texture>(&Texture::Read, {".png", ".jpg", ".jpeg"});
    assets.AddLoaderFunction<GltfModel>(&GltfModel::Read, {".glb", ".gltf"});
    // A template request becomes a GltfModel load of the same name, whose pointer is converted on
    // return, so GltfModel must stay convertible to ObjectTemplate. The file argument is unused.
    assets.AddLoaderFunction<ObjectTemplate>(
        [&assets](const std::string& name, const std::string&, std::string& error)
            -> std::shared_ptr<const ObjectTemplate> { return assets.Load<GltfModel>(name, error); },
        {".glb", ".gltf"});
    assets.AddLoaderFunction<AnimationClip>(
        [&assets](const std::string& name, const std::string&, std::string& error) {
            return ReadModelClip(assets, name, error);
        },
        {".glb", ".gltf"});
}

} // namespace

// The plugin is built on the first call and the same object is returned afterwards, so the
// reference may be kept.
const Plugin& RenderPlugin() {
    static const Plugin plugin{"render", &RegisterTypes, &Install};
    return plugin;
}

} // namespace bl
