#include "engine/render/Light.h"

#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

namespace bl {

void Light::OnEnable() {
    GetWorld().System<RenderWorld>().AddLight(*this);
}

void Light::OnDisable() {
    if (RenderWorld* render = GetWorld().FindSystem<RenderWorld>())
        render->RemoveLight(*this);
}

} // namespace bl
