/*
 * Looks for a fade canvas at creation, and again when the inherited fade sequence asks for one and
 * none is held.
 */
#include "toolkit/teleport/TeleportAreaWithFade.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace bl {

void TeleportAreaWithFade::OnCreate() {
    TeleportationArea::OnCreate();
    TryResolveFadeCanvas();
}

bool TeleportAreaWithFade::TryResolveFadeCanvas() {
    // A canvas already set or found is kept, so it takes precedence over the search.
    if (fadeCanvas)
        return true;
    fadeCanvas = GetWorld().FindFirstOfType<FadeCanvas>(true);
    return static_cast<bool>(fadeCanvas);
}

void TeleportAreaWithFade::Reflect(TypeBuilder<TeleportAreaWithFade>& type) {
    ReflectTeleportTarget(type);
    type.Field("fadeCanvas", &TeleportAreaWithFade::fadeCanvas, {.group = "Teleport"});
}

} // namespace bl
