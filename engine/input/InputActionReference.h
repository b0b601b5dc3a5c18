#pragma once
#include "engine/core/Component.h"
#include "engine/input/InputAction.h"

namespace bl {

template <class T> class TypeBuilder;

/// A component that holds one input action, so that scene fields can refer to an action
/// ("reference to an input action"). The action is configured from the fields at creation and
/// starts disabled; its users enable it.
class InputActionReference : public Component {
public:
    /// Name of the action (defaults to the object's name when empty).
    std::string actionName;
    /// = Button. What the action reports.
    InputActionType actionType = InputActionType::Button;
    /// Control path, for example "<LeftHand>/grip". An unknown path logs an error at creation
    /// and leaves the action unbound (it reads zero).
    std::string binding;

    /// The action.
    InputAction& Action() { return action_; }
    const InputAction& Action() const { return action_; }
    /// Re-applies the fields to the action (after changing them at run time).
    void Apply();

    void OnCreate() override;
    static void Reflect(TypeBuilder<InputActionReference>& type);

private:
    InputAction action_;
};

} // namespace bl
