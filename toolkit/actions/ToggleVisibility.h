#pragma once
#include "engine/core/Reflection.h"
#include "engine/render/Renderer.h"

namespace bl {

/// Shows and hides its object's renderer; the object keeps its colliders and behaviour.
class ToggleVisibility : public Component {
public:
    /// Inverts the renderer's enabled state.
    void Toggle();

    void OnCreate() override;

    static void Reflect(TypeBuilder<ToggleVisibility>& type);

private:
    Ref<Renderer> currentRenderer_;
};

} // namespace bl
