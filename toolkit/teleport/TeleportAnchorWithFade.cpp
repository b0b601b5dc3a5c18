/*
 * Looks up the fade canvas once, at creation, and keeps the reference that the inherited fade
 * sequence asks for at each teleport, so a canvas added later is not picked up.
 */
#include "toolkit/teleport/TeleportAnchorWithFade.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace bl {

void TeleportAnchorWithFade::OnCreate() {
    TeleportationAnchor::OnCreate();
    fadeCanvas_ = GetWorld().FindFirstOfType<FadeCanvas>();
}

void TeleportAnchorWithFade::Reflect(TypeBuilder<TeleportAnchorWithFade>& type) {
    ReflectTeleportTarget(type);
    type.Field("teleportAnchorTransform", &TeleportationAnchor::teleportAnchorTransform,
               {.group = "Teleport"})
        .State("fadeCanvas", &TeleportAnchorWithFade::GetFadeCanvas);
}

} // namespace bl
