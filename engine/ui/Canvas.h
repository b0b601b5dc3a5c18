#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"

namespace bl {

/// Where a canvas is drawn: over the whole screen, on a plane in front of a camera, or as a
/// flat object placed in the world.
enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

/// The root of a user interface: its elements are drawn as the render mode says while the
/// component is enabled.
class Canvas final : public Component {
public:
    /// = ScreenSpaceOverlay.
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// = none. The camera that draws a ScreenSpaceCamera canvas (and gives a world canvas its
    /// events).
    Ref<Camera> worldCamera;
    /// = 100. Distance in front of the camera at which a ScreenSpaceCamera canvas is drawn, metres.
    float planeDistance = 100.0f;

    static void Reflect(TypeBuilder<Canvas>& type) {
        type.EnumField("renderMode", &Canvas::renderMode,
                       {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}})
            .Field("worldCamera", &Canvas::worldCamera)
            .Field("planeDistance", &Canvas::planeDistance)
            .SinglePerObject();
    }
};

} // namespace bl
