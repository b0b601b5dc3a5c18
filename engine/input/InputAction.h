#pragma once
#include "engine/core/CallbackList.h"
#include "engine/input/InputControl.h"

#include <string>

namespace bl {

class InputSystem;
class World;
struct Clock;

/// What an action reports.
enum class InputActionType {
    /// Pressed or not: started and performed when the control reaches `pressPoint`, cancelled
    /// when it falls below it again.
    Button,
    /// A float: started when it leaves 0, performed on every change, cancelled when it is 0.
    Value,
    /// Two floats (a thumbstick): started when it leaves rest, performed on every change,
    /// cancelled when it returns to rest (0, 0).
    Vector2,
    /// A tracked pose; performed on every change, never cancelled.
    Pose,
};

/// Where an action is in its interaction.
enum class InputActionPhase { Waiting, Started, Performed, Cancelled };

/// A named input bound to one control path ("<LeftHand>/grip"). Updated by the input system at
/// the frame's input step while enabled; a disabled action reads zero and raises nothing.
/// An action registers itself with the input system of the world it was enabled in, so it is
/// neither copied nor moved.
class InputAction {
public:
    using Callback = CallbackList<InputAction&>;

    InputAction() = default;
    /// An action with a binding; an unparsable binding leaves it unbound (see SetBinding).
    InputAction(std::string name, InputActionType type, std::string_view binding = {});
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    InputActionType Type() const { return type_; }
    void SetType(InputActionType type) { type_ = type; }

    /// Binds to a control path; false (and the action unbound) with a reason in `error` when the
    /// path names no known device or control. An empty path unbinds and succeeds.
    bool SetBinding(std::string_view path, std::string* error = nullptr);
    bool IsBound() const { return bound_; }
    const InputControlPath& Binding() const { return binding_; }

    /// Starts reading the control at the next input step (a held button then starts).
    void Enable(World& world);
    /// Stops reading; an action in progress is cancelled at once, and then reads zero.
    void Disable();
    bool IsEnabled() const { return enabled_; }

    /// The current value as of this frame's input step: the control's value for Button and
    /// Value actions (ReadValue<float>), the stick for Vector2 actions (ReadValue<Vector2>).
    template <class T> T ReadValue() const;
    /// The tracked pose of a Pose action.
    const TrackedPose& ReadPose() const { return pose_; }
    /// The control's magnitude is at or above `pressPoint`; a press that came and went since the
    /// previous frame shows as pressed for this frame.
    bool IsPressed() const { return pressed_; }
    /// The control was pressed, or released, at some time since the previous frame's input step:
    /// a press and release that both fell between two steps report both in the same frame.
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    InputActionPhase Phase() const { return phase_; }

    /// = 0.5. Magnitude at which a button counts as pressed.
    float pressPoint = 0.5f;

    /// Raised when the action starts (button pressed, value or stick leaves rest).
    Callback started;
    /// Raised when a button is pressed and on every change of a value or stick while not at rest.
    Callback performed;
    /// Raised when a button is released or a value or stick returns to rest (it then reads zero).
    Callback cancelled;

private:
    friend class InputSystem;
    /// Reads the control from the input system's frame state and raises the notifications.
    void Update(const InputSystem& system, std::uint64_t frame);
    void ResetState();

    std::string name_;
    InputActionType type_ = InputActionType::Button;
    InputControlPath binding_;
    bool bound_ = false;
    bool enabled_ = false;
    InputSystem* system_ = nullptr;
    /// The clock of the world the action was enabled in, for the "this frame" questions.
    const Clock* clock_ = nullptr;
    Vector2 value_{0.0f};
    TrackedPose pose_;
    bool pressed_ = false;
    /// The control's own state at the last input step (pressed_ also shows a short press).
    bool down_ = false;
    InputActionPhase phase_ = InputActionPhase::Waiting;
    std::uint64_t pressedFrame_ = 0;
    std::uint64_t releasedFrame_ = 0;
};

template <> float InputAction::ReadValue<float>() const;
template <> Vector2 InputAction::ReadValue<Vector2>() const;

} // namespace bl
