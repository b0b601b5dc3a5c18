/*
 * Makes the component types of this folder known by name and gives a world the system that runs
 * their interactions. The two jobs are separate functions bundled into one Plugin: registering
 * fills the process-wide TypeRegistry and needs no world, while installing is done on the World it
 * is handed. Neither function is visible outside this file, so both are reached through the plugin
 * object.
 */
#include "engine/xr/XrPlugin.h"

#include "engine/core/World.h"
#include "engine/xr/XRInteractionSystem.h"
#include "engine/core/Reflection.h"
#include "engine/xr/ContinuousTurnProvider.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/SnapTurnProvider.h"
#include "engine/xr/TeleportationAnchor.h"
#include "engine/xr/TeleportationArea.h"
#include "engine/xr/TeleportationProvider.h"
#include "engine/xr/XRController.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XROrigin.h"
#include "engine/xr/XRRayInteractor.h"
#include "engine/xr/XRSimpleInteractable.h"
#include "engine/xr/XRSocketInteractor.h"
#include "engine/xr/XRTeleportInteractor.h"
#include "engine/xr/XRUIInputModule.h"

namespace bl {

namespace {

// Each string repeats its class name letter for letter. A component type added to this folder is
// not registered by this plugin until it has a line here. XRInteractionSystem is absent because it
// is a system of the world, which Install adds.
void RegisterTypes() {
    auto& registry = TypeRegistry::Get();
    registry.Register<XRInteractionManager>("XRInteractionManager");
    registry.Register<XRBaseInteractable>("XRBaseInteractable");
    registry.Register<XRSimpleInteractable>("XRSimpleInteractable");
    registry.Register<XRGrabInteractable>("XRGrabInteractable");
    registry.Register<TeleportationAnchor>("TeleportationAnchor");
    registry.Register<TeleportationArea>("TeleportationArea");
    registry.Register<XRBaseInteractor>("XRBaseInteractor");
    registry.Register<XRBaseInputInteractor>("XRBaseInputInteractor");
    registry.Register<XRDirectInteractor>("XRDirectInteractor");
    registry.Register<XRRayInteractor>("XRRayInteractor");
    registry.Register<NearFarInteractor>("NearFarInteractor");
    registry.Register<XRSocketInteractor>("XRSocketInteractor");
    registry.Register<XRTeleportInteractor>("XRTeleportInteractor");
    registry.Register<XRController>("XRController");
    registry.Register<XROrigin>("XROrigin");
    registry.Register<SnapTurnProvider>("SnapTurnProvider");
    registry.Register<ContinuousTurnProvider>("ContinuousTurnProvider");
    registry.Register<TeleportationProvider>("TeleportationProvider");
    registry.Register<XRUIInputModule>("XRUIInputModule");
}

void Install(World& world) {
    world.AddSystem<XRInteractionSystem>();
}

} // namespace

// The function-local static is built on the first call and lives until the program ends, so the
// returned reference stays good and does not depend on the order in which other globals are
// initialised.
const Plugin& XrPlugin() {
    static const Plugin plugin{"xr", &RegisterTypes, &Install};
    return plugin;
}

} // namespace bl
