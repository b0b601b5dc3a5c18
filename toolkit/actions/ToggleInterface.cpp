/*
 * Finds the canvas in OnCreate, sets its starting visibility in OnStart and inverts it on each
 * Toggle.
 */
#include "toolkit/actions/ToggleInterface.h"

#include "engine/core/GameObject.h"

namespace bl {

void ToggleInterface::OnCreate() {
    canvas_ = GetGameObject().GetComponent<Canvas>();
}

void ToggleInterface::OnStart() {
    if (Canvas* canvas = canvas_.Get())
        canvas->SetEnabled(enableOnStart);
}

void ToggleInterface::Toggle() {
    // The canvas's own state is inverted rather than a stored flag, so changes made elsewhere are
    // taken into account.
    if (Canvas* canvas = canvas_.Get())
        canvas->SetEnabled(!canvas->Enabled());
}

void ToggleInterface::Reflect(TypeBuilder<ToggleInterface>& type) {
    type.Field("enableOnStart", &ToggleInterface::enableOnStart,
               {.tooltip = "Sets canvas starting visibility"})
        .Operation("Toggle", &ToggleInterface::Toggle)
        .Requires("Canvas");
}

} // namespace bl
