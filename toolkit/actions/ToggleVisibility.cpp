/*
 * Flips the enabled state of the renderer found in OnCreate, working from the renderer's present
 * state; without a renderer Toggle does nothing.
 */
#include "toolkit/actions/ToggleVisibility.h"

#include "engine/core/GameObject.h"

namespace bl {

void ToggleVisibility::OnCreate() {
    currentRenderer_ = GetGameObject().GetComponent<Renderer>();
}

void ToggleVisibility::Toggle() {
    if (Renderer* renderer = currentRenderer_.Get())
        renderer->SetEnabled(!renderer->Enabled());
}

void ToggleVisibility::Reflect(TypeBuilder<ToggleVisibility>& type) {
    type.Operation("Toggle", &ToggleVisibility::Toggle).Requires("Renderer");
}

} // namespace bl
