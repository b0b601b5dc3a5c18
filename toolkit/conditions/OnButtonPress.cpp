/*
 * Wraps one input action and passes its start and cancel on to the hooks. Binding and
 * subscriptions are made once at creation; enabling and disabling only switch the action, so the
 * handlers stay attached in between and are removed on destruction.
 */
#include "toolkit/conditions/OnButtonPress.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace bl {

void OnButtonPress::OnCreate() {
    inputAction_.SetName(ObjectName() + " Button");
    inputAction_.SetType(InputActionType::Button);
    // `action` is read here, so a path changed after creation does not rebind. A failure is logged
    // without returning, and the handlers below are still attached.
    if (std::string error; !inputAction_.SetBinding(action, &error))
        Log::Error("OnButtonPress on '" + ObjectName() + "': " + error, this);
    inputAction_.started.Add(this, &OnButtonPress::Pressed);
    inputAction_.cancelled.Add(this, &OnButtonPress::Released);
}

void OnButtonPress::OnEnable() {
    inputAction_.Enable(GetWorld());
}

void OnButtonPress::OnDisable() {
    inputAction_.Disable();
}

void OnButtonPress::OnDestroy() {
    inputAction_.started.Remove(this, &OnButtonPress::Pressed);
    inputAction_.cancelled.Remove(this, &OnButtonPress::Released);
}

void OnButtonPress::Pressed(InputAction&) {
    OnPress.Invoke();
}

void OnButtonPress::Released(InputAction&) {
    OnRelease.Invoke();
}

void OnButtonPress::Reflect(TypeBuilder<OnButtonPress>& type) {
    type.Field("action", &OnButtonPress::action, {.tooltip = "Actions to check", .check = &CheckControlPath})
        .Field("OnPress", &OnButtonPress::OnPress)
        .Field("OnRelease", &OnButtonPress::OnRelease);
}

} // namespace bl
