/*
 * Sets up the engine's built-in parts in one call: six world systems go to the system registry,
 * then seven functions register the component types.
 */
#include "engine/EngineTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/AudioWorld.h"
#include "engine/core/StateTracer.h"
#include "engine/input/InputSystem.h"
#include "engine/input/InputTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderAssets.h"
#include "engine/xr/XRInteractionSystem.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "engine/xr/XrTypes.h"

namespace bl {

void RegisterEngineTypes() {
    // Every world made from now on creates these itself, in SystemOrder.
    SystemRegistry::Register<PhysicsWorld>();
    SystemRegistry::Register<InputSystem>();
    SystemRegistry::Register<XRInteractionSystem>();
    SystemRegistry::Register<AudioWorld>();
    SystemRegistry::Register<RenderAssets>();
    SystemRegistry::Register<StateTracer>();
    // Each of these functions owns the list for its own area, so a new user-interface component,
    // for example, is added in RegisterUiTypes() and not here.
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterInputTypes();
    RegisterXrTypes();
    RegisterAudioTypes();
    RegisterAnimationTypes();
}

} // namespace bl
