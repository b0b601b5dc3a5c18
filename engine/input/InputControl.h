#pragma once
#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace bl {

/// A tracked device of the player: the head and the two hand controllers.
enum class InputDevice { Head, LeftHand, RightHand };
inline constexpr int InputDeviceCount = 3;

/// A control of a hand controller. Buttons and triggers read 0..1 in x; the thumbstick reads
/// x (left −1 to right 1) and y (back −1 to forward 1). Pose is the device's tracked pose.
enum class InputControl {
    Grip,
    Trigger,
    Thumbstick,
    PrimaryButton,
    SecondaryButton,
    MenuButton,
    ThumbstickClick,
    Pose
};
inline constexpr int InputControlCount = 8;

/// Which hand an interactor or controller belongs to.
enum class Handedness { None, Left, Right };

/// The tracked pose of a device in tracking space (relative to the rig's camera offset).
struct TrackedPose {
    Vector3 position{0.0f};
    Quaternion rotation{1, 0, 0, 0};
    /// Whether the device reported a pose.
    bool isTracked = false;
};

/// The lowest and highest magnitude (x, or the thumbstick's length) a control had from one input
/// step to the next, the values at both steps included: a press and release that both fell
/// between the steps show in `highest` though the value at the step reads released.
struct InputControlRange {
    float lowest = 0.0f;
    float highest = 0.0f;
};

/// What a control read as a button did from one input step to the next.
struct ButtonChange {
    /// At or above the press point at this step.
    bool down = false;
    /// It went down, or up, at some time since the previous step (both for a press and release
    /// between the two steps, or for a release and press again).
    bool pressed = false;
    bool released = false;
    /// Held as this frame shows it: down, or pressed during the frame though released again, so
    /// a short press shows as held for one frame.
    bool held = false;
};

/// A control's magnitude: the thumbstick's length, x for the others.
float ControlMagnitude(InputControl control, const Vector2& value);
/// Reads a button from its state at the previous step (`wasDown`), its magnitude now and its
/// range since then, at `pressPoint`.
ButtonChange ReadButton(bool wasDown, float magnitude, const InputControlRange& range, float pressPoint);
/// The range of an input that is only on (1) or off (0), from its state at two reads and whether
/// it went the other way and back in between.
InputControlRange OnOffRange(bool before, bool now, bool wentAndCameBack);

/// A parsed control path "<Device>/control", for example "<RightHand>/trigger".
struct InputControlPath {
    InputDevice device = InputDevice::RightHand;
    InputControl control = InputControl::Trigger;

    /// Parses a path; false with a reason in `error` for an unknown device or control.
    static bool Parse(std::string_view path, InputControlPath& out, std::string& error);
    std::string ToString() const;
};

/// "Head", "LeftHand", "RightHand".
const char* ToString(InputDevice device);
/// "grip", "trigger", "thumbstick", "primaryButton", "secondaryButton", "menuButton",
/// "thumbstickClick", "pose".
const char* ToString(InputControl control);
/// The control of that name; false when there is none.
bool ParseInputControl(std::string_view name, InputControl& out);
/// The hand device of a handedness; false for Handedness::None.
bool HandDevice(Handedness hand, InputDevice& out);

class Component;
/// A field check (TypeBuilder Options::check) for fields that name a control path: refuses a
/// path that names no device or control, so the scene that holds it fails to load.
bool CheckControlPath(Component& component, const std::string& path, std::string& error);

} // namespace bl
