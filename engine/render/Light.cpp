/*
 * Keeps a light listed with its world's render system while enabled; leaving is skipped when that
 * system is absent.
 */
#include "engine/render/Light.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace bl {

void Light::OnEnable() {
    GetWorld().System<RenderSystem>().AddLight(*this);
}

void Light::OnDisable() {
    if (RenderSystem* render = GetWorld().FindSystem<RenderSystem>())
        render->RemoveLight(*this);
}

} // namespace bl
