/*
 * Describes the input module as one plugin: a callback that registers its component types and
 * another that adds an InputSystem to a world.
 */
#include "engine/input/InputPlugin.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputActionReference.h"
#include "engine/input/TrackedPoseDriver.h"

namespace bl {

namespace {

void RegisterTypes() {
    auto& registry = TypeRegistry::Get();
    registry.Register<TrackedPoseDriver>("TrackedPoseDriver");
    registry.Register<InputActionReference>("InputActionReference");
}

void Install(World& world) {
    world.AddSystem<InputSystem>();
}

} // namespace

const Plugin& InputPlugin() {
    // Built on the first call and shared by later ones, so the returned reference stays valid.
    static const Plugin plugin{"input", &RegisterTypes, &Install};
    return plugin;
}

} // namespace bl
