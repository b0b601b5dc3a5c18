/*
 * Builds a Vector2 input action from the component's path at creation, switches it on and off with
 * the component, and feeds both of its callbacks into one handler that splits the stick into x and
 * y.
 */
#include "toolkit/conditions/OnJoystickMove.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bl {

void OnJoystickMove::OnCreate() {
    inputAction_.SetName(ObjectName() + " Stick");
    inputAction_.SetType(InputActionType::Vector2);
    // A rejected path is only logged, so creation carries on and the callbacks below are still
    // subscribed.
    if (std::string error; !inputAction_.SetBinding(action, &error))
        Log::Error("OnJoystickMove on '" + ObjectName() + "': " + error, this);
    inputAction_.performed.Add(this, &OnJoystickMove::Moved);
    inputAction_.cancelled.Add(this, &OnJoystickMove::Moved);
}

void OnJoystickMove::OnEnable() {
    inputAction_.Enable(GetWorld());
}

void OnJoystickMove::OnDisable() {
    inputAction_.Disable();
}

void OnJoystickMove::OnDestroy() {
    inputAction_.performed.Remove(this, &OnJoystickMove::Moved);
    inputAction_.cancelled.Remove(this, &OnJoystickMove::Moved);
}

// Serves performed and cancelled alike by reading the action's current value: a stick at (0.5, -1)
// raises 0.5, then -1.
void OnJoystickMove::Moved(InputAction& source) {
    const Vector2 value = source.ReadValue<Vector2>();
    OnXValueChange.Invoke(value.x);
    OnYValueChange.Invoke(value.y);
}

void OnJoystickMove::Reflect(TypeBuilder<OnJoystickMove>& type) {
    type.Field("action", &OnJoystickMove::action, {.tooltip = "Actions to check", .check = &CheckControlPath})
        .Field("OnXValueChange", &OnJoystickMove::OnXValueChange)
        .Field("OnYValueChange", &OnJoystickMove::OnYValueChange);
}

} // namespace bl
