/*
 * Adds the pose driver and the action reference to the shared type registry, each under its class
 * name.
 */
#include "engine/input/InputTypes.h"

#include "engine/core/Reflection.h"
#include "engine/input/InputActionReference.h"
#include "engine/input/TrackedPoseDriver.h"

namespace bl {

void RegisterInputTypes() {
    auto& registry = TypeRegistry::Get();
    registry.Register<TrackedPoseDriver>("TrackedPoseDriver");
    registry.Register<InputActionReference>("InputActionReference");
}

} // namespace bl
