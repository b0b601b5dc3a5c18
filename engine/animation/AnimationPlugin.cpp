/*
 * Hands the engine one plugin record holding two callbacks: one registers the component type in
 * the global registry, the other equips a given world with the animation system and its asset
 * loaders.
 */
#include "engine/animation/AnimationPlugin.h"

#include "engine/core/World.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Animator.h"
#include "engine/core/Reflection.h"

namespace bl {

namespace {

void RegisterTypes() {
    TypeRegistry::Get().Register<Animator>("Animator");
}

void Install(World& world) {
    world.AddSystem<AnimationSystem>();
    AssetCache& assets = world.Assets();
    assets.AddLoaderFunction<AnimationClip>(&AnimationClip::Read, {".json"});
    // Reading a controller also needs the cache, hence a lambda; it captures by reference, so the
    // cache must outlive it.
    assets.AddLoaderFunction<AnimatorController>(
        [&assets](const std::string& name, const std::string& file, std::string& error) {
            return AnimatorController::Read(assets, name, file, error);
        },
        {".json"});
}

} // namespace

const Plugin& AnimationPlugin() {
    static const Plugin plugin{"animation", &RegisterTypes, &Install};
    return plugin;
}

} // namespace bl
