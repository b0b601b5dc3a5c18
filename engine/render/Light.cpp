/*
 * Keeps a light listed in the current world's render world for as long as the component is
 * enabled.
 */
#include "engine/render/Light.h"

#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

namespace bl {

void Light::OnEnable() {
    World::Current().System<RenderWorld>().AddLight(*this);
}

void Light::OnDisable() {
    // The render world may be absent here, and then there is no list to leave.
    if (RenderWorld* render = World::Current().FindSystem<RenderWorld>())
        render->RemoveLight(*this);
}

} // namespace bl
