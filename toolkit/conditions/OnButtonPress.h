#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputAction.h"

namespace bl {

/// Relays a button-like input action to two hooks: OnPress when the action starts and OnRelease
/// when it is cancelled. The action is read only while the component is enabled.
class OnButtonPress : public Component {
public:
    /// = "". Control path of the action, for example "<RightHand>/primaryButton" ("Actions to
    /// check"). An unknown path is reported at creation and leaves the action unbound.
    std::string action;
    /// Raised when the action starts (the button goes down).
    CallbackList<> OnPress;
    /// Raised when the action is cancelled (the button comes up, or the component is disabled
    /// while it is held).
    CallbackList<> OnRelease;

    /// The action built from `action` at creation.
    InputAction& Action() { return inputAction_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<OnButtonPress>& type);

private:
    void Pressed(InputAction& source);
    void Released(InputAction& source);

    InputAction inputAction_;
};

} // namespace bl
