#pragma once
#include "engine/input/InputControl.h"
#include "engine/xr/XRBaseInteractor.h"

namespace bl {

/// How the select input turns into selection.
enum class InputTriggerType {
    /// Selects while the input is held; letting go ends the selection.
    State,
    /// A press starts a selection, a release ends it; holding the input while reaching a target
    /// does not select it, and a selection made on request lasts until the next release.
    StateChange,
    /// A press starts a selection, the next press ends it.
    Toggle,
    /// A press starts a selection; it ends when the input is released after the next press.
    Sticky,
};

/// An interactor worked by a hand controller's inputs: the select input (= grip) and the
/// activate input (= trigger) of its hand, read from the input system's frame state. A button
/// counts as pressed at 0.5 or more.
class XRBaseInputInteractor : public XRBaseInteractor {
public:
    /// = Right. The hand whose controls drive this; None reads no input.
    Handedness handedness = Handedness::Right;
    /// = State. How the select input selects.
    InputTriggerType selectActionTrigger = InputTriggerType::State;
    /// = Grip. The control that selects.
    InputControl selectInput = InputControl::Grip;
    /// = Trigger. The control that activates what is selected.
    InputControl activateInput = InputControl::Trigger;

    /// Whether the select or activate input is held as of this frame's input step; a press that
    /// came and went since the previous frame shows as held for this frame.
    bool IsSelectInputPressed() const { return selectPressed_; }
    bool IsActivateInputPressed() const { return activatePressed_; }

    /// Sends a haptic impulse (amplitude 0..1, duration in seconds) to this hand's controller;
    /// false without a hand.
    bool SendHapticImpulse(float amplitude, float duration);

    bool IsSelectActive() const override;
    bool CanStartSelection() const override;
    bool ShouldActivate() const override { return activatePressed_ && !activateWasPressed_; }
    bool ShouldDeactivate() const override { return !activatePressed_ && activateWasPressed_; }
    void PreprocessInteractor(UpdatePhase phase) override;

    /// The enabled input interactors of `world`, in the order they were enabled.
    static const std::vector<Ref<XRBaseInputInteractor>>& All(World& world);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<XRBaseInputInteractor>& type);

    template <class T> static void ReflectInputInteractor(TypeBuilder<T>& type);

protected:
    /// A selection taken away while the select input is held (another hand took the object, it
    /// was disabled) starts no new one until the input is released: otherwise a hand still
    /// gripping would grab the object straight back.
    void OnSelectExited(const SelectExitEventArgs& args) override;

private:
    bool selectPressed_ = false;
    bool selectWasPressed_ = false;
    bool activatePressed_ = false;
    bool activateWasPressed_ = false;
    /// The inputs' own state at the last input step (the pressed flags also show a short press).
    bool selectDown_ = false;
    bool activateDown_ = false;
    /// This frame's select state, worked out from the trigger type at preprocessing.
    bool selectActive_ = false;
    bool canStartSelection_ = false;
    /// Sticky: the selection ends at the next release.
    bool stickyEndPending_ = false;
    /// No new selection until the select input is released.
    bool waitForRelease_ = false;
};

template <class T> void XRBaseInputInteractor::ReflectInputInteractor(TypeBuilder<T>& type) {
    using B = XRBaseInputInteractor;
    XRBaseInteractor::ReflectInteractor(type);
    type.EnumField("handedness", static_cast<Handedness T::*>(&B::handedness),
                   {{"None", 0}, {"Left", 1}, {"Right", 2}}, {.group = "Input"})
        .EnumField("selectActionTrigger", static_cast<InputTriggerType T::*>(&B::selectActionTrigger),
                   {{"State", 0}, {"StateChange", 1}, {"Toggle", 2}, {"Sticky", 3}}, {.group = "Input"})
        .EnumField("selectInput", static_cast<InputControl T::*>(&B::selectInput),
                   {{"grip", 0}, {"trigger", 1}, {"primaryButton", 3}, {"secondaryButton", 4}},
                   {.group = "Input"})
        .EnumField("activateInput", static_cast<InputControl T::*>(&B::activateInput),
                   {{"grip", 0}, {"trigger", 1}, {"primaryButton", 3}, {"secondaryButton", 4}},
                   {.group = "Input"});
}

} // namespace bl
