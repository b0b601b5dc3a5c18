/*
 * Enters the render components in the registry that TypeRegistry::Get() returns, each under a
 * string equal to its class name.
 */
#include "engine/render/RenderTypes.h"

#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/VideoPlayer.h"
#include "engine/render/Renderer.h"

namespace bl {

void RegisterRenderTypes() {
    // Held by reference so that the registrations reach the shared registry; a new component type
    // in this folder needs its own line below.
    auto& registry = TypeRegistry::Get();
    registry.Register<Renderer>("Renderer");
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<Light>("Light");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<VideoPlayer>("VideoPlayer");
}

} // namespace bl
