#include "engine/xr/XRBaseInputInteractor.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace bl {
namespace {
constexpr float PressPoint = 0.5f;

bool ReadPressed(const InputSystem* input, Handedness hand, InputControl control) {
    InputDevice device;
    if (!input || !HandDevice(hand, device))
        return false;
    Vector2 value = input->ControlValue(device, control);
    return (control == InputControl::Thumbstick ? glm::length(value) : value.x) >= PressPoint;
}
} // namespace

bool XRBaseInputInteractor::IsSelectActive() const {
    return selectActive_;
}
bool XRBaseInputInteractor::CanStartSelection() const {
    return canStartSelection_ && !waitForRelease_;
}

void XRBaseInputInteractor::OnEnable() {
    XRBaseInteractor::OnEnable();
    // Start from the inputs as they are, so a held button is not taken for a fresh press.
    InputSystem& input = GetWorld().System<InputSystem>();
    selectPressed_ = selectWasPressed_ = ReadPressed(&input, handedness, selectInput);
    activatePressed_ = activateWasPressed_ = ReadPressed(&input, handedness, activateInput);
    stickyEndPending_ = false;
    waitForRelease_ = false;
    selectActive_ = selectActionTrigger == InputTriggerType::State ? selectPressed_ : true;
    canStartSelection_ = false;
}

void XRBaseInputInteractor::PreprocessInteractor(UpdatePhase phase) {
    XRBaseInteractor::PreprocessInteractor(phase);
    if (phase != UpdatePhase::Dynamic)
        return;
    const InputSystem* input = GetWorld().FindSystem<InputSystem>();
    selectWasPressed_ = selectPressed_;
    selectPressed_ = ReadPressed(input, handedness, selectInput);
    activateWasPressed_ = activatePressed_;
    activatePressed_ = ReadPressed(input, handedness, activateInput);

    const bool pressedNow = selectPressed_ && !selectWasPressed_;
    const bool releasedNow = !selectPressed_ && selectWasPressed_;
    switch (selectActionTrigger) {
    case InputTriggerType::State:
        selectActive_ = selectPressed_;
        canStartSelection_ = selectPressed_;
        break;
    case InputTriggerType::StateChange:
        selectActive_ = !releasedNow;
        canStartSelection_ = pressedNow;
        break;
    case InputTriggerType::Toggle:
        selectActive_ = !(pressedNow && HasSelection());
        canStartSelection_ = pressedNow && !HasSelection();
        break;
    case InputTriggerType::Sticky:
        if (pressedNow && HasSelection())
            stickyEndPending_ = true;
        selectActive_ = !(releasedNow && stickyEndPending_);
        if (releasedNow)
            stickyEndPending_ = false;
        canStartSelection_ = pressedNow && !HasSelection();
        break;
    }
    if (!selectPressed_)
        waitForRelease_ = false;
}

void XRBaseInputInteractor::OnSelectExited(const SelectExitEventArgs& args) {
    if (selectPressed_ && selectActive_)
        waitForRelease_ = true;
    XRBaseInteractor::OnSelectExited(args);
}

bool XRBaseInputInteractor::SendHapticImpulse(float amplitude, float duration) {
    InputDevice device;
    if (!HandDevice(handedness, device))
        return false;
    GetWorld().System<InputSystem>().SendHapticImpulse(device, amplitude, duration, this);
    return true;
}

void XRBaseInputInteractor::Reflect(TypeBuilder<XRBaseInputInteractor>& type) {
    ReflectInputInteractor(type);
}

} // namespace bl
