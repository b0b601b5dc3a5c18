/*
 * Puts SnapTurnProvider and NearFarInteractor into the shared type registry, each under its own
 * class name.
 */
#include "engine/xr/XrTypes.h"

#include "engine/core/Reflection.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/SnapTurnProvider.h"

namespace bl {

void RegisterXrTypes() {
    auto& registry = TypeRegistry::Get();
    registry.Register<SnapTurnProvider>("SnapTurnProvider");
    registry.Register<NearFarInteractor>("NearFarInteractor");
}

} // namespace bl
