/*
 * Copies the name, type and binding fields of a component into the action it owns, once at
 * creation and again on each call to Apply.
 */
#include "engine/input/InputActionReference.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace bl {

void InputActionReference::Apply() {
    action_.SetName(actionName.empty() ? ObjectName() : actionName);
    action_.SetType(actionType);
    std::string error;
    if (!action_.SetBinding(binding, &error))
        Log::Error("InputActionReference on '" + ObjectName() + "' has an unusable binding: " + error, this);
}

void InputActionReference::OnCreate() {
    Apply();
}

void InputActionReference::Reflect(TypeBuilder<InputActionReference>& type) {
    type.Field("actionName", &InputActionReference::actionName)
        .EnumField("actionType", &InputActionReference::actionType,
                   {{"Button", 0}, {"Value", 1}, {"Vector2", 2}, {"Pose", 3}})
        .Field("binding", &InputActionReference::binding,
               {.check = &CheckControlPath});
}

} // namespace bl
