/*
 * Turns a hand's two analogue controls into the answers the interaction manager asks for: whether
 * a selection may start, whether it may last, and whether to activate. Each Dynamic preprocessing
 * step samples both controls, compares them with the previous sample and works out the select
 * state for the chosen trigger type. A selection lost while the input still asks for it blocks new
 * ones until release.
 */
#include "engine/xr/XRBaseInputInteractor.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace bl {
namespace {
constexpr float PressPoint = 0.5f;

/// The control read as a button since the previous frame: a press that came and went in between
/// shows as held for this frame, so the UI and the interactions see it.
ButtonChange ReadPressed(const InputSystem* input, Handedness hand, InputControl control, bool wasDown) {
    InputDevice device;
    if (!input || !HandDevice(hand, device))
        return {};
    const float magnitude = ControlMagnitude(control, input->ControlValue(device, control));
    return ReadButton(wasDown, magnitude, input->ControlRange(device, control), PressPoint);
}
} // namespace

bool XRBaseInputInteractor::IsSelectActive() const {
    return selectActive_;
}
bool XRBaseInputInteractor::CanStartSelection() const {
    return canStartSelection_ && !waitForRelease_;
}

const std::vector<Ref<XRBaseInputInteractor>>& XRBaseInputInteractor::All(World& world) {
    return world.Service<ComponentRegistry<XRBaseInputInteractor>>().All();
}

void XRBaseInputInteractor::OnEnable() {
    XRBaseInteractor::OnEnable();
    // Listed for the UI's pointers, which would otherwise search the scene for hands every frame.
    GetWorld().Service<ComponentRegistry<XRBaseInputInteractor>>().Add(*this);
    // Start from the inputs as they are, so a held button is not taken for a fresh press.
    InputSystem& input = GetWorld().System<InputSystem>();
    selectDown_ = ReadPressed(&input, handedness, selectInput, false).down;
    activateDown_ = ReadPressed(&input, handedness, activateInput, false).down;
    // Equal current and previous flags leave no edge, so enabling with the trigger held does not
    // activate.
    selectPressed_ = selectWasPressed_ = selectDown_;
    activatePressed_ = activateWasPressed_ = activateDown_;
    stickyEndPending_ = false;
    waitForRelease_ = false;
    // Only State ties a selection to the held input; the other types keep one until a press or
    // release ends it.
    selectActive_ = selectActionTrigger == InputTriggerType::State ? selectPressed_ : true;
    canStartSelection_ = false;
}

void XRBaseInputInteractor::OnDisable() {
    GetWorld().Service<ComponentRegistry<XRBaseInputInteractor>>().Remove(*this);
    XRBaseInteractor::OnDisable();
}

void XRBaseInputInteractor::PreprocessInteractor(UpdatePhase phase) {
    XRBaseInteractor::PreprocessInteractor(phase);
    // One sample per frame: sampling in other phases too would overwrite the previous flags and
    // lose a press or release.
    if (phase != UpdatePhase::Dynamic)
        return;
    const InputSystem* input = GetWorld().FindSystem<InputSystem>();
    selectWasPressed_ = selectPressed_;
    // The input's own state is passed back, not the held flag, which a short press also sets for
    // one frame.
    const ButtonChange select = ReadPressed(input, handedness, selectInput, selectDown_);
    selectDown_ = select.down;
    selectPressed_ = select.held;
    activateWasPressed_ = activatePressed_;
    const ButtonChange activate = ReadPressed(input, handedness, activateInput, activateDown_);
    activateDown_ = activate.down;
    activatePressed_ = activate.held;

    const bool pressedNow = selectPressed_ && !selectWasPressed_;
    const bool releasedNow = !selectPressed_ && selectWasPressed_;
    switch (selectActionTrigger) {
    case InputTriggerType::State:
        selectActive_ = selectPressed_;
        canStartSelection_ = selectPressed_;
        break;
    case InputTriggerType::StateChange:
        // True except on the release frame, so a selection made on request survives while the
        // input is up.
        selectActive_ = !releasedNow;
        canStartSelection_ = pressedNow;
        break;
    case InputTriggerType::Toggle:
        selectActive_ = !(pressedNow && HasSelection());
        // Selection is tested before the manager acts on this frame, so the press that ends a
        // selection cannot also start one.
        canStartSelection_ = pressedNow && !HasSelection();
        break;
    case InputTriggerType::Sticky:
        // The press that starts a selection finds none yet, so its release ends nothing. The next
        // press sets the flag, and the release after it ends the selection; the flag is cleared
        // only after selectActive_ has used it.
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
    // When the input itself ended the selection, selectActive_ is already false and no wait is
    // needed. The wait matters most for State, where a held input would otherwise allow a new
    // selection every frame.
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
