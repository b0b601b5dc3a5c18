#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputAction.h"

namespace bl {

/// Relays a thumbstick-like two-axis input action: on every change, and when the stick returns
/// to rest, it raises OnXValueChange with x and then OnYValueChange with y (both 0 at rest). The
/// action is read only while the component is enabled.
class OnJoystickMove : public Component {
public:
    /// Raised with one axis of the stick, -1..1.
    struct ValueChangeEvent : CallbackList<float> {};

    /// = "". Control path of a two-axis action, for example "<LeftHand>/thumbstick" ("Actions to
    /// check"). An unknown path is reported at creation and leaves the action unbound.
    std::string action;
    /// Raised first, with the stick's x.
    ValueChangeEvent OnXValueChange;
    /// Raised second, with the stick's y.
    ValueChangeEvent OnYValueChange;

    /// The action built from `action` at creation.
    InputAction& Action() { return inputAction_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<OnJoystickMove>& type);

private:
    void Moved(InputAction& source);

    InputAction inputAction_;
};

} // namespace bl
