/*
 * Turns the state of one bound control into a value, a phase and started, performed and cancelled
 * notifications. Enable registers the action with the world's input system, and Disable or the
 * destructor takes it out again. Update does the work: it reads the control, records the frames of
 * press and release edges, then notifies by edges for buttons and by changes of value for the
 * other types. The phase is set before each notification, so listeners see the one that belongs to
 * it.
 */
#include "engine/input/InputAction.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace bl {

InputAction::InputAction(std::string name, InputActionType type, std::string_view binding)
    : name_(std::move(name)), type_(type) {
    SetBinding(binding);
}

InputAction::~InputAction() {
    if (system_)
        system_->Unregister(*this);
}

bool InputAction::SetBinding(std::string_view path, std::string* error) {
    // Dropped before parsing, so a path that fails to parse leaves the action unbound rather than
    // on its old control. An empty path unbinds on purpose and counts as success.
    bound_ = false;
    if (path.empty())
        return true;
    std::string reason;
    InputControlPath parsed;
    if (!InputControlPath::Parse(path, parsed, reason)) {
        if (error)
            *error = reason;
        return false;
    }
    binding_ = parsed;
    bound_ = true;
    return true;
}

void InputAction::Enable(World& world) {
    if (enabled_)
        return;
    enabled_ = true;
    system_ = &world.System<InputSystem>();
    clock_ = &world.GetClock();
    system_->Register(*this);
}

void InputAction::Disable() {
    if (!enabled_)
        return;
    enabled_ = false;
    if (system_) {
        system_->Unregister(*this);
        system_ = nullptr;
    }
    // Taken before ResetState, which puts the phase back to Waiting. The reset then comes before
    // the notification, so cancelled listeners read a zero value.
    const bool inProgress = phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed;
    ResetState();
    if (inProgress) {
        phase_ = InputActionPhase::Cancelled;
        cancelled.Invoke(*this);
        phase_ = InputActionPhase::Waiting;
    }
}

void InputAction::ResetState() {
    value_ = Vector2(0.0f);
    pose_ = TrackedPose{};
    pressed_ = false;
    down_ = false;
    phase_ = InputActionPhase::Waiting;
}

template <> float InputAction::ReadValue<float>() const {
    // A stick's length, so a value of (0.6, 0.8) reads as 1; the other types keep their number in
    // x.
    return type_ == InputActionType::Vector2 ? glm::length(value_) : value_.x;
}

template <> Vector2 InputAction::ReadValue<Vector2>() const {
    return value_;
}

bool InputAction::WasPressedThisFrame() const {
    // Frame 0 stands for "never pressed", and without a clock (before the first Enable) the answer
    // is false.
    return pressedFrame_ != 0 && clock_ && pressedFrame_ == clock_->frameCount;
}

bool InputAction::WasReleasedThisFrame() const {
    return releasedFrame_ != 0 && clock_ && releasedFrame_ == clock_->frameCount;
}

void InputAction::Update(const InputSystem& system, std::uint64_t frame) {
    if (!bound_)
        return;
    if (type_ == InputActionType::Pose) {
        const TrackedPose& pose = system.Pose(binding_.device);
        // Performed comes only in updates where the pose differs from the last one; a device that
        // holds still notifies nobody.
        const bool changed = pose.position != pose_.position || pose.rotation != pose_.rotation ||
                             pose.isTracked != pose_.isTracked;
        pose_ = pose;
        if (changed) {
            phase_ = InputActionPhase::Performed;
            performed.Invoke(*this);
        }
        return;
    }

    Vector2 raw = system.ControlValue(binding_.device, binding_.control);
    const bool stick = binding_.control == InputControl::Thumbstick;
    const float magnitude = stick ? glm::length(raw) : raw.x;
    const bool wasDown = down_;
    // One read can report both edges, when a tap or a brief release fell between two updates;
    // `wasDown` then tells which came first.
    const ButtonChange button =
        ReadButton(wasDown, magnitude, system.ControlRange(binding_.device, binding_.control), pressPoint);
    down_ = button.down;
    pressed_ = button.held;
    if (button.pressed)
        pressedFrame_ = frame;
    if (button.released)
        releasedFrame_ = frame;

    // Kept for the comparison after the switch, which only Value and Vector2 actions reach.
    Vector2 previous = value_;
    auto press = [this] {
        phase_ = InputActionPhase::Started;
        started.Invoke(*this);
        phase_ = InputActionPhase::Performed;
        performed.Invoke(*this);
    };
    auto release = [this] {
        phase_ = InputActionPhase::Cancelled;
        cancelled.Invoke(*this);
        phase_ = InputActionPhase::Waiting;
    };
    switch (type_) {
    case InputActionType::Button:
        // Stored before the notifications, so listeners read the new value.
        value_ = stick ? Vector2(magnitude, 0.0f) : Vector2(raw.x, 0.0f);
        // The notifications follow the order the edges came in: a short press from rest starts
        // and then cancels, a short release of a held button cancels and then starts again.
        if (wasDown && button.released)
            release();
        if (button.pressed)
            press();
        if (!wasDown && button.released)
            release();
        return;
    case InputActionType::Value:
        value_ = Vector2(stick ? magnitude : raw.x, 0.0f);
        break;
    case InputActionType::Vector2:
        // A scalar control bound to a stick action moves it along x.
        value_ = stick ? raw : Vector2(raw.x, 0.0f);
        break;
    case InputActionType::Pose:
        return;
    }
    // A control held at a steady value is silent: performed follows changes, not frames.
    if (value_ == previous)
        return;
    // Going 0, 0.4, 0.6, 0 gives started and performed, then performed, then cancelled.
    const bool atRest = value_ == Vector2(0.0f);
    if (atRest) {
        phase_ = InputActionPhase::Cancelled;
        cancelled.Invoke(*this);
        phase_ = InputActionPhase::Waiting;
        return;
    }
    if (phase_ == InputActionPhase::Waiting) {
        phase_ = InputActionPhase::Started;
        started.Invoke(*this);
    }
    phase_ = InputActionPhase::Performed;
    performed.Invoke(*this);
}

} // namespace bl
